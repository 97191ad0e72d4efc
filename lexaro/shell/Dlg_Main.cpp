#include "Dlg_Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include "CDlg_Caption.h"
#include "CDlg_Shadow.h"
#include "RenderManager.h"
#include "Dlg_NoItemUI.h"
#include "Dlg_Option.h"
#include "Dlg_StatusBar.h"
#include "FirstPageRender.h"
#include "text/FontMapping.h"
#include "language/LanguageData.h"
#include "job/MessageSink.h"
#include "language/PopplerSetup.h"
#include "ShellPrompts.h"
#include "SkinListCtrl.h"
#include "UpdaterLaunch.h"

namespace lexaro {

namespace {

const QColor kEmptyText(111, 111, 111);
const QColor kFilledText(4, 4, 4);
const QColor kEdgeLine(216, 220, 224);

}  // namespace

QString ChooseUiFontFace() {
    const QStringList installed = QFontDatabase::families();
    for (const char* face : {"Microsoft YaHei", "微软雅黑", "Tahoma", "Noto Sans CJK SC", "Noto Sans", "DejaVu Sans",
                             "Liberation Sans"}) {
        const QString name = QString::fromUtf8(face);
        if (installed.contains(name, Qt::CaseInsensitive)) return name;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

CDlg_Main::CDlg_Main(const std::string& folder, QWidget* parent) : QWidget(parent), appFolder(folder) {
    setObjectName("mainWindow");
    setWindowTitle("Lexaro");
    RenderManager::Instance().SetRoot(QString::fromStdString(appFolder));  // the Res pictures
    // No system caption: the caption bar draws one, the shadows frame it.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    setAcceptDrops(true);

    // The engine's few messages come from the conversion thread; show them
    // on the UI thread without holding the conversion up.
    SetMessageHandler([](const std::string& caption, const std::string& text) {
        const QString c = QString::fromStdString(caption);
        const QString t = QString::fromStdString(text);
        QMetaObject::invokeMethod(
            qApp, [c, t] { Prompts().inform(QApplication::activeWindow(), c, t, PromptIcon::Information); },
            Qt::QueuedConnection);
    });

    RoutePopplerErrors();  // the probe's Poppler errors stay off the terminal
    std::promise<void> languageDone;
    languageReady_ = languageDone.get_future().share();
    languageThread_ = std::thread([folder, done = std::move(languageDone)]() mutable {
        ExtractLanguageFiles(folder);
        done.set_value();
    });

    if (!BindZipLibrary(appFolder, zip)) {
        Prompts().inform(this, "Lexaro", kZipLibraryMissingText, PromptIcon::Information);
    } else {
        startedUp_ = true;
    }

    uiFontFace = ChooseUiFontFace();
    QFont uiFont(uiFontFace);
    uiFont.setPointSize(9);
    setFont(uiFont);

    captionBar = new CDlg_Caption(this);
    captionBar->setObjectName("captionBar");

    list = new CSkinListCtrl(this);
    QFont listFont(uiFontFace);
    listFont.setPointSize(8);
    list->setFont(listFont);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    option = new CDlg_Option(list, this);
    statusBar = new CDlg_StatusBar(list, option, zip, appFolder, this);
    statusBar->languageReady = languageReady_;
    placeholder = new CDlg_NoItemUI(this);
    statusBar->promptAnchor = captionBar;
    thumbnails = new CThumbnailRenderer(this);
    connect(thumbnails, &CThumbnailRenderer::rendered, option, &CDlg_Option::SetThumbnail);
    shadows = new ShadowWindows(this);

    connect(statusBar->addFiles, &QAbstractButton::clicked, this, &CDlg_Main::AddFilesFromDialog);
    connect(placeholder, &CDlg_NoItemUI::addFilesClicked, this, &CDlg_Main::AddFilesFromDialog);
    connect(statusBar->remove, &QAbstractButton::clicked, this, &CDlg_Main::OnRemove);
    connect(statusBar->cleanAll, &QAbstractButton::clicked, this, &CDlg_Main::OnCleanAll);
    connect(statusBar->toggle, &QAbstractButton::clicked, this, &CDlg_Main::ToggleOptionPanel);
    connect(statusBar->logo, &QAbstractButton::clicked, this,
            [] { Prompts().openInShell(LinkSettings::Load().logoLink, false); });
    connect(list, &CSkinListCtrl::listChanged, this, &CDlg_Main::OnListChanged);
    connect(list, &CSkinListCtrl::openInShell, this, &CDlg_Main::OnOpenInShell);
    connect(list, &CSkinListCtrl::rowClicked, this, [this](int row) {
        option->LoadRowIntoPanel(row);
        ShowThumbnail(list->Field(row, File), list->Field(row, pwd));
    });
    // Convert stays usable during a run so that it can still be cancelled.
    connect(statusBar, &CDlg_StatusBar::runFinished, this, [this] { EnableFileControls(list->rowCount() > 0); });

    expandedSize = QSize(kListWidth + 2 + CDlg_Option::kWidth, kCaptionHeight + kListHeight + CDlg_StatusBar::kHeight);
    collapsedSize = QSize(expandedSize.width() - CDlg_Option::kWidth, expandedSize.height());
    LayoutPanels();
    EnableFileControls(false);
    SetTextColour(kEmptyText);

    LaunchUpdater(false);  // silent unless a newer release exists
    BuildInstalledFontTable();
}

CDlg_Main::~CDlg_Main() {
    statusBar->StopThreads();
    SetMessageHandler(nullptr);
    UnbindZipLibrary(zip);
    if (languageThread_.joinable()) languageThread_.join();
}

void CDlg_Main::AddFilesFromDialog() {
    const QStringList paths = Prompts().chooseFiles(this);
    if (paths.isEmpty()) return;
    const int before = list->rowCount();
    int index = before;
    for (const QString& path : paths)
        if (statusBar->AddPdfFile(path, index)) ++index;
    AfterFilesAdded(before, false);
}

void CDlg_Main::AddDroppedFiles(const QStringList& paths) {
    const int before = list->rowCount();
    int index = before;
    for (const QString& path : paths)
        if (statusBar->AddPdfFile(path, index)) ++index;
    AfterFilesAdded(before, true);
}

void CDlg_Main::AfterFilesAdded(int countBefore, bool fromDrop) {
    if (list->rowCount() == 0) return;
    option->SetFileLoaded(true);
    if (countBefore == 0) {
        listEmpty = false;
        LayoutPanels();
        EnableFileControls(true);
        SetTextColour(kFilledText);
    }
    const int last = list->rowCount() - 1;
    list->SelectOnly(last);
    list->setFocus();
    option->SetInfoLines(list->Field(last, FileName),
                         list->Field(last, PageCount) + (fromDrop ? "Pages," : " Pages,") + list->Field(last, FileSize));
    ShowThumbnail(list->Field(last, File), list->Field(last, pwd));
}

void CDlg_Main::OnRemove() {
    list->DeleteRows(list->SelectedRows());
    if (list->rowCount() > 0) list->SelectOnly(list->rowCount() - 1);
    OnListChanged();
}

void CDlg_Main::OnCleanAll() {
    list->setRowCount(0);
    option->ResetForCleanAll();
    OnListChanged();
}

void CDlg_Main::OnListChanged() {
    if (list->rowCount() > 0) return;
    listEmpty = true;
    LayoutPanels();
    EnableFileControls(false);
    SetTextColour(kEmptyText);
    option->SetFileLoaded(false);
    option->SetInfoLines(QString(), QString());
    thumbnails->Forget();
    option->DropThumbnail();
}

void CDlg_Main::OnOpenInShell(const QString& path, bool showInFolder) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty()) return;
    Prompts().openInShell(trimmed, showInFolder);
}

void CDlg_Main::LayoutPanels() {
    const QSize size = optionPanelShown ? expandedSize : collapsedSize;
    if (this->size() != size) setFixedSize(size);
    const int bodyTop = kCaptionHeight;
    captionBar->setGeometry(0, 0, size.width(), kCaptionHeight);
    statusBar->setGeometry(0, size.height() - CDlg_StatusBar::kHeight, size.width(), CDlg_StatusBar::kHeight);
    const int listAreaWidth = kListWidth + 2;
    option->setGeometry(listAreaWidth, bodyTop, CDlg_Option::kWidth, kListHeight);
    option->setVisible(optionPanelShown);
    const QRect listArea(1, bodyTop, kListWidth, kListHeight);
    list->setGeometry(listArea);
    placeholder->setGeometry(listArea);
    list->setVisible(!listEmpty);
    placeholder->setVisible(listEmpty);
    statusBar->toggle->setText(optionPanelShown ? "<<" : ">>");
    update();
}

void CDlg_Main::ToggleOptionPanel() {
    optionPanelShown = !optionPanelShown;
    LayoutPanels();
    shadows->SetExpanded(optionPanelShown);
}

void CDlg_Main::EnableFileControls(bool enable) {
    statusBar->cleanAll->setEnabled(enable);
    statusBar->remove->setEnabled(enable);
    statusBar->toggle->setEnabled(enable);
    statusBar->convert->setEnabled(enable || !statusBar->IsRunIdle());
    option->EnableFileControls(enable);
}

void CDlg_Main::SetTextColour(const QColor& colour) {
    option->SetTextColour(colour);
    placeholder->SetTextColour(colour);
}

// Rendered off the UI thread; when it fails the panel keeps its picture.
void CDlg_Main::ShowThumbnail(const QString& path, const QString& password) { thumbnails->Request(path, password); }

void CDlg_Main::BringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void CDlg_Main::closeEvent(QCloseEvent* event) {
    if (!statusBar->ConfirmExitWhileConverting()) {
        event->ignore();
        return;
    }
    UnbindZipLibrary(zip);
    event->accept();
}

void CDlg_Main::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CDlg_Main::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    event->acceptProposedAction();
    // Probing may ask for a password or show messages; the file manager that
    // dropped the files should not wait for those answers.
    QMetaObject::invokeMethod(this, [this, paths] { AddDroppedFiles(paths); }, Qt::QueuedConnection);
}

void CDlg_Main::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(kEdgeLine);
    p.drawLine(0, 0, 0, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(kListWidth + 1, kCaptionHeight, kListWidth + 1, height() - CDlg_StatusBar::kHeight);
}

}  // namespace lexaro
