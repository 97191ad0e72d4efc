#include "Dlg_Option.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStandardPaths>
#include <QWindow>

#include "CShadeButtonST.h"
#include "CSkinComboBox.h"
#include "job/Paths.h"
#include "RenderManager.h"
#include "SkinEdit.h"
#include "ShellPrompts.h"
#include "SkinListCtrl.h"

namespace lexaro {

namespace {

const QColor kLineColour(216, 220, 224);
const QColor kGreyText(128, 128, 128);

QString DefaultOutputFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/" + "Velmora Software";
}

}  // namespace

CDlg_Option::CDlg_Option(CSkinListCtrl* list, QWidget* parent) : QWidget(parent), list_(list) {
    setObjectName("optionPanel");
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto label = [&](const char* name, const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setGeometry(x, y, w, 20);
        l->setAttribute(Qt::WA_TranslucentBackground);
        labels_ << l;
        return l;
    };
    QLabel* title = label("optionsLabel", "Options", 14, 8, 200);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    label("formatLabel", "Output Format:", 14, 38, 110);
    // Picture check buttons take the size of their pictures.
    auto checkButton = [&](const char* name, const char* text, const char* folder, int x, int y) {
        auto* b = new CShadeButtonST(this);
        b->setObjectName(name);
        b->setText(text);
        b->SetBitmapFolder(QString("Res/Option/") + folder);
        b->SetCheckBox(true);
        b->SizeToPicture();
        b->move(x, y);
        return b;
    };
    applyToAll = checkButton("applyToAll", "Apply to All", "Apply to All", 150, 38);
    auto* combo = new CSkinComboBox(this);
    combo->setObjectName("formatCombo");
    combo->setGeometry(14, 62, 242, 28);
    combo->SetItemHeight(19);
    combo->AddSkinItem("Micorsoft Word(.docx)", "Res/Option/ComboBox/docx.png", 0);
    formatCombo = combo;

    label("rangeLabel", "Page Range:", 14, 96, 110);
    allPages = checkButton("allPages", "All Pages", "All Pages", 14, 118);
    allPages->setChecked(true);
    custom = checkButton("custom", "Custom", "Custom", 120, 118);
    label("rangeExample", "E.g. 1,5,3-12", 34, 140, 200)->setProperty("grey", true);
    rangeEdit = new QLineEdit(rangeText, this);
    rangeEdit->setObjectName("rangeEdit");
    rangeEdit->setGeometry(34, 162, 222, 24);
    rangeEdit->setEnabled(false);
    rangeEdit->installEventFilter(this);

    label("outputLabel", "Output Directory:", 14, 196, 200);
    outputEdit = new QLineEdit(this);
    outputEdit->setObjectName("outputEdit");
    outputEdit->setGeometry(14, 218, 242, 24);
    auto pictureButton = [&](const char* name, const char* text, const char* folder) {
        auto* b = new CShadeButtonST(this);
        b->setObjectName(name);
        b->setText(text);
        b->SetBitmapFolder(QString("Res/Option/") + folder);
        b->SizeToPicture();
        return b;
    };
    reveal = pictureButton("reveal", "Reveal", "Reveal");
    reveal->move(256 - reveal->width(), 248);
    browse = pictureButton("browse", "Browse", "Brown");
    browse->move(reveal->x() - 8 - browse->width(), 248);
    SkinLineEdit(rangeEdit);
    SkinLineEdit(outputEdit);

    separator_ = new QWidget(this);  // marks where the separator line is drawn
    separator_->setGeometry(0, 286, kWidth, 1);
    separator_->hide();
    label("previewLabel", "Preview", 14, 292, 200);
    previewFrame_ = new QWidget(this);  // marks the preview frame; the panel paints it
    previewFrame_->setGeometry(30, 316, 210, 112);
    previewFrame_->hide();
    nameRect_ = QRect(14, 434, 242, 18);
    infoRect_ = QRect(14, 454, 242, 18);

    for (QLabel* l : labels_)
        if (l->property("grey").toBool()) l->setStyleSheet("color: rgb(128,128,128);");

    connect(applyToAll, &QAbstractButton::clicked, this, &CDlg_Option::OnApplyToAll);
    connect(formatCombo, &QComboBox::activated, this, &CDlg_Option::OnFormatChanged);
    connect(allPages, &QAbstractButton::clicked, this, &CDlg_Option::OnAllPages);
    connect(custom, &QAbstractButton::clicked, this, &CDlg_Option::OnCustom);
    connect(rangeEdit, &QLineEdit::textEdited, this, &CDlg_Option::OnRangeEdited);
    connect(browse, &QAbstractButton::clicked, this, &CDlg_Option::OnBrowse);
    connect(reveal, &QAbstractButton::clicked, this, &CDlg_Option::OnReveal);

    outputFolderText = DefaultOutputFolder();
    WriteControls();
}

void CDlg_Option::ReadControls() {
    rangeText = rangeEdit->text();
    outputFolderText = outputEdit->text();
}

void CDlg_Option::WriteControls() {
    rangeEdit->setText(rangeText);
    outputEdit->setText(outputFolderText);
}

QString CDlg_Option::FormatKey(int comboIndex) {
    static const char* const keys[] = {"docx", "txt", "html", "rtf"};
    return comboIndex >= 0 && comboIndex < 4 ? keys[comboIndex] : "docx";
}

int CDlg_Option::ComboIndexOf(const QString& key) {
    for (int i = 0; i < 4; ++i)
        if (FormatKey(i) == key) return i;
    return 0;
}

void CDlg_Option::SetCurrentRowField(int column, const QString& text) {
    const int row = list_->FirstSelectedRow();
    if (row >= 0) list_->SetField(row, static_cast<FileItemColumn>(column), text);
}

void CDlg_Option::OnApplyToAll() {
    if (!applyToAll->isChecked()) return;
    const QString key = FormatKey(formatCombo->currentData().toInt());
    for (int r = 0; r < list_->rowCount(); ++r) list_->SetField(r, Format, key);
}

void CDlg_Option::OnFormatChanged(int index) {
    const QString key = FormatKey(formatCombo->itemData(index).toInt());
    if (applyToAll->isChecked()) {
        for (int r = 0; r < list_->rowCount(); ++r) list_->SetField(r, Format, key);
    } else {
        SetCurrentRowField(Format, key);
    }
    list_->viewport()->update();
}

void CDlg_Option::OnAllPages() {
    list_->EnsureSelection();
    allPages->setChecked(true);
    custom->setChecked(false);
    SetCurrentRowField(PageRange, kAllPages);
}

void CDlg_Option::OnCustom() {
    list_->EnsureSelection();
    custom->setChecked(true);
    allPages->setChecked(false);
    // Otherwise a custom range could never be typed for a new row.
    rangeEdit->setEnabled(true);
    ReadControls();
    SetCurrentRowField(PageRange, rangeText.trimmed());
}

void CDlg_Option::OnRangeEdited() {
    ReadControls();
    SetCurrentRowField(PageRange, rangeText.trimmed());
}

bool CDlg_Option::eventFilter(QObject* watched, QEvent* event) {
    if (watched == rangeEdit && event->type() == QEvent::FocusIn) OnCustom();
    return QWidget::eventFilter(watched, event);
}

void CDlg_Option::OnBrowse() {
    QString folder = Prompts().chooseFolder(this, QString::fromUtf8("请选择结果目录："));
    if (folder.isEmpty()) return;
    if (!folder.endsWith('/')) folder += '/';
    outputFolderText = folder;
    WriteControls();
}

void CDlg_Option::OnReveal() {
    ReadControls();
    QString folder = outputFolderText;
    if (!folder.endsWith('/')) folder += '/';
    MakeDirs(folder.toStdString());
    Prompts().openInShell(folder, false);
}

void CDlg_Option::LoadRowIntoPanel(int row) {
    if (row < 0 || row >= list_->rowCount()) return;
    nameLabel = list_->Field(row, FileName);
    infoLabel = list_->Field(row, PageCount) + " Pages," + list_->Field(row, FileSize);
    noSelection = false;
    const QString range = list_->Field(row, PageRange);
    if (range == kAllPages) {
        allPages->setChecked(true);
        custom->setChecked(false);
    } else {
        custom->setChecked(true);
        allPages->setChecked(false);
        rangeEdit->setEnabled(true);
        rangeText = range;
        WriteControls();
    }
    formatCombo->setCurrentIndex(ComboIndexOf(list_->Field(row, Format).trimmed()));
    update();
}

void CDlg_Option::ResetForCleanAll() {
    rangeText = "1";
    WriteControls();
    formatCombo->setCurrentIndex(0);
    nameLabel.clear();
    infoLabel.clear();
    applyToAll->setChecked(false);
    allPages->setChecked(true);
    custom->setChecked(false);
    rangeEdit->setEnabled(false);
    update();
}

void CDlg_Option::SetFileLoaded(bool loaded) {
    noSelection = !loaded;
    update();
}

void CDlg_Option::SetInfoLines(const QString& name, const QString& info) {
    nameLabel = name;
    infoLabel = info;
    update();
}

QRect CDlg_Option::PreviewFrameRect() const { return previewFrame_->geometry(); }

QRect CDlg_Option::FitInto(const QRect& box, const QSize& image) {
    if (image.isEmpty() || box.isEmpty()) return {};
    const double scale = std::min(double(box.height()) / image.height(), double(box.width()) / image.width());
    const int w = int(image.width() * scale);
    const int h = int(image.height() * scale);
    return QRect(box.x() + (box.width() - w) / 2, box.y() + (box.height() - h) / 2, w, h);
}

void CDlg_Option::SetThumbnail(const QImage& image) {
    thumbnail_ = image;
    thumbnailRect_ = FitInto(PreviewFrameRect().adjusted(3, 2, -3, -2), image.size());
    update();
}

void CDlg_Option::DropThumbnail() {
    thumbnail_ = QImage();
    thumbnailRect_ = QRect();
    update();
}

void CDlg_Option::EnableFileControls(bool enable) {
    for (QWidget* w : std::initializer_list<QWidget*>{browse, reveal, applyToAll, formatCombo, outputEdit, allPages, custom})
        w->setEnabled(enable);
    // The range edit follows "Custom" as well as the list.
    rangeEdit->setEnabled(enable && custom->isChecked());
}

void CDlg_Option::SetTextColour(const QColor& colour) {
    for (QLabel* l : labels_) {
        if (l->property("grey").toBool()) continue;
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, colour);
        l->setPalette(pal);
    }
}

void CDlg_Option::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), noSelection ? palette().color(QPalette::Button) : QColor(252, 252, 252));
    p.setPen(kGreyText);
    p.drawText(nameRect_, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(nameLabel, Qt::ElideRight, nameRect_.width()));
    p.save();
    p.setClipRect(infoRect_);
    p.drawText(infoRect_, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, infoLabel);
    p.restore();

    p.setPen(kLineColour);
    p.drawLine(0, 0, 0, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(0, separator_->y(), width() - 1, separator_->y());

    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(PreviewFrameRect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(frame, 5.5, 5.5);
    p.fillPath(path, noSelection ? QColor(227, 227, 227) : QColor(245, 245, 245));
    p.setPen(QPen(QColor(200, 200, 200), 2));
    p.drawPath(path);

    // The empty-preview eye, centred in the frame.
    const QRect inner = PreviewFrameRect().adjusted(3, 3, -3, -3);
    RenderManager& cache = RenderManager::Instance();
    CImageEx* eye = cache.GetImage("Res/NoItemUI/default_eye.png");
    eye->Draw(p, QPoint(inner.x() + (inner.width() - eye->Width()) / 2, inner.y() + (inner.height() - eye->Height()) / 2));
    cache.ReleaseImage(eye);

    if (!thumbnail_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(thumbnailRect_, thumbnail_);
    }
}

void CDlg_Option::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && window()->windowHandle()) window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

}  // namespace lexaro
