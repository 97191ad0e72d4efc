#include "Dlg_StatusBar.h"

#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "CShadeButtonST.h"
#include <QWindow>

#include "DocumentProbe.h"
#include "Dlg_decrypt.h"
#include "job/Paths.h"
#include "Dlg_Option.h"
#include "ShellPrompts.h"
#include "SkinListCtrl.h"

namespace lexaro {

namespace {
constexpr int kErrEncrypted = 4;  // Poppler: encrypted, password wrong or missing
}

CDlg_StatusBar::CDlg_StatusBar(CSkinListCtrl* list, CDlg_Option* option, const ZipLibrary& zip,
                               std::string appFolder, QWidget* parent)
    : QWidget(parent), list_(list), option_(option), zip_(zip), appFolder_(std::move(appFolder)) {
    setObjectName("statusBar");
    setFixedHeight(kHeight);
    // Each button takes the size of its picture, vertically centred; the file
    // buttons follow the logo from left to right.
    int nextX = 10;
    auto button = [&](const char* name, const char* text, const char* folder) {
        auto* b = new CShadeButtonST(this);
        b->setObjectName(name);
        b->setText(text);
        b->SetBitmapFolder(QString("Res/Status/") + folder);
        b->SizeToPicture();
        b->move(nextX, (kHeight - b->height()) / 2);
        nextX += b->width() + (nextX == 10 ? 18 : 8);
        return b;
    };
    logo = button("logo", "Lexaro", "SuperLink");
    addFiles = button("addFiles", "Add Files", "AddFiles");
    remove = button("remove", "Remove", "Remove");
    cleanAll = button("cleanAll", "Clean All", "CleanAll");
    convert = button("convert", "Convert", "Convert");
    toggle = button("toggle", "<<", "OptionPanel");
    toggle->setToolTip("Options");
    connect(convert, &QAbstractButton::clicked, this, &CDlg_StatusBar::OnConvertClicked);
}

CDlg_StatusBar::~CDlg_StatusBar() { StopThreads(); }

void CDlg_StatusBar::resizeEvent(QResizeEvent*) {
    toggle->move(width() - 10 - toggle->width(), toggle->y());
    convert->move(toggle->x() - 10 - convert->width(), convert->y());
}

void CDlg_StatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(237, 239, 238));
    p.setPen(QColor(216, 220, 224));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CDlg_StatusBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && window()->windowHandle()) window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

void CDlg_StatusBar::SetConvertButtonLook(bool cancelLook) {
    convert->setText(cancelLook ? "Cancel" : "Convert");
    auto* pictures = static_cast<CShadeButtonST*>(convert);
    if (cancelLook)
        pictures->SetSinglePicture("Res/Status/Convert/cancel.png", "Res/Status/Convert/disable.png");
    else
        pictures->SetBitmapFolder("Res/Status/Convert");
    convert->setProperty("cancelLook", cancelLook);
}

bool CDlg_StatusBar::IsAlreadyListed(const QString& path) {
    for (int r = 0; r < list_->rowCount(); ++r) {
        if (list_->Field(r, File).trimmed() == path) {
            Prompts().inform(this, "Lexaro",
                             path + "\n" + "has exist yet\n" + "we will not add again, click ok to exit this dialog",
                             PromptIcon::Information);
            return true;
        }
    }
    return false;
}

bool CDlg_StatusBar::AddPdfFile(const QString& path, int index) {
    if (IsAlreadyListed(path)) return false;

    // Only regular files: a folder cannot be read, and reading a pipe or a
    // device could wait forever.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        Prompts().inform(this, "Lexaro",
                         QString("Sorry, Lexaro can't read ") + path + " yet," +
                             "because this file had been opened by other sofware, " +
                             "please close other app and try it again! ",
                         PromptIcon::Information);
        return false;
    }
    const QByteArray head = file.read(4);
    if (head.size() < 4) return false;
    if (head != "%PDF") {
        Prompts().inform(this, "Lexaro",
                         QString("Lexaro can't open ") + "yet, " + "because it is either not a supported file type or " +
                             "because  the file has been damaged(for example, " +
                             "it was download as an email attachment and wasn't correctly decoded). ",
                         PromptIcon::Information);
        return false;
    }
    const QString sizeText = SizeText(file.size());
    file.close();

    const PdfProbe probe = ProbePdf(path);
    // A file that needs its password to open at all is asked for it too.
    const bool needsPassword = probe.errorCode == kErrEncrypted;
    if (probe.errorCode != 0 && !needsPassword) {
        Prompts().inform(this, "Error", OpenErrorMessage(probe.errorCode), PromptIcon::Information);
        return false;
    }
    const QString fileName = QFileInfo(path).fileName();
    QString pageCountText = QString::number(probe.pageCount);
    QString password;
    if (probe.encrypted || needsPassword) {
        if (!PromptForPassword(path, fileName, sizeText)) return false;
        pageCountText = promptPageCount;
        password = promptPassword;
    }
    list_->InsertRow(index, NewFileItem(fileName, sizeText, pageCountText, path, password));
    return true;
}

bool CDlg_StatusBar::PromptForPassword(const QString& path, const QString& fileName, const QString& sizeText) {
    promptPassword.clear();
    promptPageCount.clear();
    CDlg_decrypt prompt(path, fileName, sizeText, QString::fromStdString(appFolder_) + "Res/decrypt/bk.png",
                        promptAnchor, window());
    if (prompt.exec() != QDialog::Accepted) return false;
    promptPassword = prompt.password();
    promptPageCount = prompt.pageCountText();
    return true;
}

bool CDlg_StatusBar::OutputFolderUsable(const QString& folder) const {
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty()) return true;  // each PDF's own folder
    if (!MakeDirs(trimmed.toStdString())) return false;
    const QFileInfo info(trimmed);
    return info.isDir() && info.isWritable();
}

void CDlg_StatusBar::OnConvertClicked() {
    if (runIdle) {
        option_->ReadControls();
        // An output folder that cannot take files would fail every row.
        if (!OutputFolderUsable(option_->outputFolderText)) {
            Prompts().inform(this, "Lexaro",
                             "Lexaro can't write into the output folder\n" + option_->outputFolderText.trimmed() +
                                 "\nPlease choose another folder.",
                             PromptIcon::Information);
            return;
        }
        runIdle = false;
        cancelRequested = false;
        runOutputFolder = option_->outputFolderText;
        SetConvertButtonLook(true);
        const QList<RowId> rows = list_->RowIds();
        const std::string outputFolder = runOutputFolder.toStdString();
        StartThread([this, rows, outputFolder] { ConvertThread(rows, outputFolder); });
        StartThread(&CDlg_StatusBar::AnimateThread);
        return;
    }
    if (Prompts().askOkCancel(this, "Warning", "Are you sure to cancel?", PromptIcon::Warning)) {
        cancelRequested = true;
        StartThread(&CDlg_StatusBar::CancelWaitThread);
    }
}

bool CDlg_StatusBar::ConfirmExitWhileConverting() {
    if (runIdle) return true;
    if (Prompts().askOkCancel(this, "Lexaro", "It's conveting now, Do you want to Exit now?\nClick ok to exit",
                              PromptIcon::Information)) {
        cancelRequested = true;
        StartThread(&CDlg_StatusBar::CloseWaitThread);
    }
    return false;
}

}  // namespace lexaro
