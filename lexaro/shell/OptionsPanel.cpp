/*
 * Builds and runs the settings column that works with the file list: output format, text
 * recognition, page range, output folder and a painted preview. Format and range choices go from a
 * control through a slot into the current row of list_, and loadRowIntoPanel brings a row's values
 * back into the controls. Range checks read the row rather than the edit, so the slots store the
 * field before they call showRangeProblem. placeControls lays the controls out in a full or a
 * compact arrangement and leaves controlsBottom_ for placePreview, whose rectangles paintEvent
 * draws from. rangeText and outputFolderText mirror the two edits through readControls and
 * writeControls.
 */
#include "OptionsPanel.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStandardPaths>
#include <QWindow>

#include "FileList.h"
#include "job/Paths.h"
#include "PageRangeText.h"
#include "PictureButton.h"
#include "RenderManager.h"
#include "ShellPrompts.h"
#include "SkinComboBox.h"
#include "SkinEdit.h"

namespace lexaro {

namespace {

const QColor kLineColour(216, 220, 224);
// The same grey as the style sheet of the labels marked "grey". The name and info lines are
// painted, not labels, so they need it as a colour.
const QColor kGreyText(128, 128, 128);
// Space under the last control of the compact arrangement.
constexpr int kBottomMargin = 6;
// The preview frame's height in the full arrangement, and the least the
// compact one shows (a smaller frame tells nothing).
constexpr int kPreviewHeight = 112;
constexpr int kSmallestPreviewHeight = 60;
// Room under the range field for two lines saying why a range is wrong; the
// controls below it sit this much lower.
constexpr int kRangeProblemHeight = 30;
// The text recognition row under the format box.
constexpr int kRecognitionRowHeight = 34;

// Empty: each .docx goes next to its PDF, as on the command line.
QString defaultOutputFolder() { return QString(); }

}  // namespace

// Creates the controls at their places in the full arrangement. Sizes are set here and, apart from
// rangeExample_, nowhere else for the controls, because placeControls only moves them. The
// controls have this panel as parent, so Qt deletes them with it.
OptionsPanel::OptionsPanel(FileList* list, QWidget* parent) : QWidget(parent), list_(list) {
    setObjectName("optionPanel");
    // Fixed width; as tall as the window allows, never shorter than its content
    // (the scroll area around it scrolls then).
    setFixedWidth(kWidth);
    setMinimumHeight(kHeight);
    // Qt no longer clears the background before a repaint, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // Labels made here are collected in labels_, which setTextColour walks to recolour them.
    auto label = [&](const char* name, const QString& text, int x, int y, int w) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->setGeometry(x, y, w, 20);
        l->setAttribute(Qt::WA_TranslucentBackground);
        labels_ << l;
        return l;
    };
    title_ = label("optionsLabel", "Options", 14, 8, 200);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    formatLabel_ = label("formatLabel", "Output Format:", 14, 38, 110);
    // Picture check buttons take the size of their pictures.
    auto checkButton = [&](const char* name, const char* text, const char* folder, int x, int y) {
        auto* b = new PictureButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setBitmapFolder(QString("Res/Option/") + folder);
        b->setCheckBox(true);
        b->sizeToPicture();
        b->move(x, y);
        return b;
    };
    applyToAll = checkButton("applyToAll", "Apply to All", "Apply to All", 150, 38);
    // The number given to each entry is a formatKey number, not its place in the list. The second
    // entry is at index 1 but carries 4, which formatKey turns into "docx-flow".
    auto* combo = new SkinComboBox(this);
    combo->setObjectName("formatCombo");
    combo->setGeometry(14, 62, 242, 28);
    combo->setItemHeight(19);
    // The closed box shows the short label whole; the list and the tool tip the full one.
    combo->addSkinItem("Word document, exact layout (.docx)", "Res/Option/ComboBox/docx.png", 0, "Word, exact layout");
    combo->addSkinItem("Word document, editable layout (.docx)", "Res/Option/ComboBox/docx.png", 4,
                       "Word, editable layout");
    // The list shows the entries whole, wider than the box when it must.
    combo->view()->setMinimumWidth(combo->fontMetrics().horizontalAdvance(combo->itemText(1)) + 48);
    combo->setAccessibleName("Output format");
    formatCombo = combo;

    // Scanned pages: read by text recognition (the command line's --ocr).
    recognitionLabel_ = label("recognitionLabel", "Text recognition:", 14, 96 + 3, 110);
    auto* recognition = new SkinComboBox(this);
    recognition->setObjectName("recognitionCombo");
    recognition->setGeometry(124, 96, 132, 28);
    recognition->setItemHeight(19);
    // Here the entry's data is the key itself, so recognitionKey returns it without a table.
    recognition->addSkinItem("Automatic", QString(), "auto");
    recognition->addSkinItem("Off", QString(), "off");
    recognition->addSkinItem("Every page", QString(), "force");
    recognition->setAccessibleName("Text recognition");
    recognition->setToolTip("Automatic: pages that are scans (a picture and no text) are read into text.\n"
                            "Every page: every page is read, and its own text gives way.\n"
                            "Off: no page is read; a scan stays a picture.");
    recognitionCombo = recognition;
    // The rows below sit lower by the recognition row.
    const int ry = kRecognitionRowHeight;

    rangeLabel_ = label("rangeLabel", "Page Range:", 14, 96 + ry, 110);
    allPages = checkButton("allPages", "All Pages", "All Pages", 14, 118 + ry);
    allPages->setChecked(true);
    custom = checkButton("custom", "Custom", "Custom", 120, 118 + ry);
    // One of the two, as radio buttons (and so exposed to assistive tools).
    allPages->setAutoExclusive(true);
    custom->setAutoExclusive(true);
    // One Tab stop for the pair, on the chosen one (the arrow keys move
    // between them): a click on the other moves the stop.
    for (QAbstractButton* b : {allPages, custom})
        connect(b, &QAbstractButton::toggled, this, [this] {
            // The connections are made after All Pages was checked, so this does not run for the
            // starting state. That is why Custom is given NoFocus by hand below.
            allPages->setFocusPolicy(allPages->isChecked() ? Qt::TabFocus : Qt::NoFocus);
            custom->setFocusPolicy(custom->isChecked() ? Qt::TabFocus : Qt::NoFocus);
        });
    custom->setFocusPolicy(Qt::NoFocus);
    rangeExample_ = label("rangeExample", "E.g. 1,5,3-12", 34, 140 + ry, 200);
    // The mark has two readers: the loop near the end of the constructor gives such labels their
    // grey style sheet, and setTextColour passes over them.
    rangeExample_->setProperty("grey", true);
    rangeEdit = new QLineEdit(rangeText, this);
    rangeEdit->setObjectName("rangeEdit");
    rangeEdit->setGeometry(34, 162 + ry, 222, 24);
    rangeEdit->setEnabled(false);
    rangeEdit->installEventFilter(this);
    rangeEdit->setAccessibleName("Page range");
    // Made without the label helper, so it is not in labels_ and setTextColour leaves its red
    // alone.
    rangeProblem = new QLabel(this);
    rangeProblem->setObjectName("rangeProblem");
    rangeProblem->setGeometry(34, 188 + ry, 222, kRangeProblemHeight);
    rangeProblem->setWordWrap(true);
    rangeProblem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    rangeProblem->setStyleSheet("color: rgb(196,43,28);");
    QFont small = rangeProblem->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    rangeProblem->setFont(small);
    const int dy = kRangeProblemHeight + ry;

    outputLabel_ = label("outputLabel", "Output folder:", 14, 196 + dy, 130);
    outputEdit = new QLineEdit(this);
    outputEdit->setObjectName("outputEdit");
    outputEdit->setGeometry(14, 218 + dy, 242, 24);
    outputEdit->setAccessibleName("Output folder");
    outputEdit->setPlaceholderText(kNextToEachPdf);
    outputEdit->setToolTip("Leave empty to write each .docx next to its PDF");
    auto pictureButton = [&](const char* name, const char* text, const char* folder) {
        auto* b = new PictureButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setBitmapFolder(QString("Res/Option/") + folder);
        b->sizeToPicture();
        return b;
    };
    reveal = pictureButton("reveal", "Reveal", "Reveal");
    // Placed from the right edge at x = 256, since the widths come from the pictures. With both
    // buttons 80 wide, Reveal lands at 256 - 80 = 176 and Browse at 176 - 8 - 80 = 88.
    reveal->move(256 - reveal->width(), 248 + dy);
    browse = pictureButton("browse", "Browse", "Brown");
    browse->move(reveal->x() - 8 - browse->width(), 248 + dy);
    skinLineEdit(rangeEdit);
    skinLineEdit(outputEdit);
    // Beside the output folder's label, in line with Apply to All above.
    embedFonts = new QCheckBox("Embed fonts", this);
    embedFonts->setObjectName("embedFonts");
    embedFonts->setGeometry(applyToAll->x(), 194 + dy, kWidth - 14 - applyToAll->x(), 22);
    embedFonts->setToolTip("Carry the fonts the text uses in the .docx, so it looks the same on computers "
                           "without them. Fonts whose licence forbids it are left out.");

    // A hidden widget keeps its geometry, so it can serve as a stored position: placePreview moves
    // it and paintEvent reads its y.
    separator_ = new QWidget(this);  // marks where the separator line is drawn
    separator_->setGeometry(0, 286 + dy, kWidth, 1);
    separator_->hide();
    previewLabel_ = label("previewLabel", "Preview", 14, 292 + dy, 200);
    previewFrame_ = new QWidget(this);  // marks the preview frame; the panel paints it
    previewFrame_->setGeometry(30, 316 + dy, 210, 112);
    previewFrame_->hide();
    nameRect_ = QRect(14, 434 + dy, 242, 18);
    infoRect_ = QRect(14, 454 + dy, 242, 18);

    for (QLabel* l : labels_)
        if (l->property("grey").toBool()) l->setStyleSheet("color: rgb(128,128,128);");

    // These signals come from the user only: clicked, activated and textEdited stay silent on
    // setChecked, setCurrentIndex and setText. Loading a row into the panel therefore does not
    // write back to the list through these slots. A switch to currentIndexChanged or textChanged
    // would break that.
    connect(applyToAll, &QAbstractButton::clicked, this, &OptionsPanel::onApplyToAll);
    connect(formatCombo, &QComboBox::activated, this, &OptionsPanel::onFormatChanged);
    connect(allPages, &QAbstractButton::clicked, this, &OptionsPanel::onAllPages);
    connect(custom, &QAbstractButton::clicked, this, &OptionsPanel::onCustom);
    connect(rangeEdit, &QLineEdit::textEdited, this, &OptionsPanel::onRangeEdited);
    connect(browse, &QAbstractButton::clicked, this, &OptionsPanel::onBrowse);
    connect(reveal, &QAbstractButton::clicked, this, &OptionsPanel::onReveal);

    outputFolderText = defaultOutputFolder();
    writeControls();

    // What the compact arrangement needs, measured by placing it once.
    compact_ = true;
    // The height depends on the Reveal picture, so it is measured rather than written as a
    // constant. The second placeControls call puts everything back to the full arrangement.
    compactHeight_ = placeControls() + kBottomMargin;
    compact_ = false;
    placeControls();
}

// Changes the arrangement and the minimum height together. The compact minimum covers the controls
// only, so at that height the preview is hidden; it returns when the panel is tall enough.
void OptionsPanel::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    placeControls();
    setMinimumHeight(compact_ ? compactHeight_ : kHeight);
    update();
}

// The full arrangement has a heading, the range example on a line of its own
// and the preview under a separator. The compact one leaves out the heading,
// puts the example beside its label and closes the gaps; its preview takes
// what height is left.
int OptionsPanel::placeControls() {
    // y runs down the panel as each row is placed. In full the format box is at 8 + 30 + 24 = 62,
    // the recognition box at 96 and the output edit at 282; in compact they are at 6 + 22 = 28, 60
    // and 218. The full figures repeat the constructor's, so a changed gap belongs in both places.
    const bool c = compact_;
    int y = c ? 6 : 8;
    title_->setVisible(!c);
    if (!c) y += 30;  // the heading
    formatLabel_->move(14, y);
    applyToAll->move(150, y);
    y += c ? 22 : 24;
    formatCombo->move(14, y);
    y += c ? 32 : 34;
    recognitionLabel_->move(14, y + 3);
    recognitionCombo->move(124, y);
    y += c ? 32 : 34;
    rangeLabel_->move(14, y);
    if (c) {
        // The example label moves between two lines, so each arrangement sets its width and
        // alignment as well as its position; otherwise it would keep those of the other one.
        rangeExample_->setGeometry(124, y, 132, 20);
        rangeExample_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    y += 22;
    allPages->move(14, y);
    custom->move(120, y);
    y += c ? 24 : 22;
    if (!c) {
        rangeExample_->setGeometry(34, y, 200, 20);
        rangeExample_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        y += 22;
    }
    rangeEdit->move(34, y);
    y += 26;
    rangeProblem->move(34, y);
    // The room for the message is kept even when there is none, so the controls below do not jump
    // while a range is being typed.
    y += kRangeProblemHeight + (c ? 2 : 8);
    outputLabel_->move(14, y);
    embedFonts->move(applyToAll->x(), y - 2);
    y += 22;
    outputEdit->move(14, y);
    y += c ? 28 : 30;
    reveal->move(256 - reveal->width(), y);
    browse->move(reveal->x() - 8 - browse->width(), y);
    y += reveal->height();

    // Stored before placePreview, which reads it. It also lets resizeEvent place the preview again
    // without moving the controls.
    controlsBottom_ = y;
    placePreview();
    return y;
}

// Puts the separator, frame and text lines below controlsBottom_. The 48 under the frame is a gap
// of 6, the info line starting 20 below the name line, its height of 18, and 4 to spare. In
// compact the frame shrinks from 112 to as little as 60, which needs a panel height of
// controlsBottom_ + 40 + 60 + 48; below that the preview is not shown.
void OptionsPanel::placePreview() {
    const int separator = controlsBottom_ + 10;
    const int frameTop = separator + 30;
    // Under the frame: the name and info lines and a margin.
    const int room = height() - frameTop - 48;
    const int frameHeight = compact_ ? std::min(kPreviewHeight, room) : kPreviewHeight;
    previewShown_ = frameHeight >= kSmallestPreviewHeight;
    previewLabel_->setVisible(previewShown_);
    separator_->move(0, separator);
    previewLabel_->move(14, separator + 6);
    // In a short compact panel the room can be negative, and the marker still gets a height of at
    // least 1. The rectangles do not matter then, because paintEvent stops at previewShown_.
    previewFrame_->setGeometry(30, frameTop, 210, std::max(frameHeight, 1));
    nameRect_.moveTop(frameTop + frameHeight + 6);
    infoRect_.moveTop(nameRect_.top() + 20);
    // The picture's place is derived from the frame, so it is worked out again whenever the frame
    // moves or shrinks, with the same inset as in setThumbnail.
    if (!thumbnail_.isNull())
        thumbnailRect_ = fitInto(previewFrameRect().adjusted(3, 2, -3, -2), thumbnail_.size());
    update();
}

void OptionsPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the compact frame depends on the panel's height; the full one stays at kPreviewHeight.
    if (compact_) placePreview();
}

void OptionsPanel::readControls() {
    rangeText = rangeEdit->text();
    outputFolderText = outputEdit->text();
}

// setText does not emit textEdited, so onRangeEdited does not run and the current row keeps its
// range.
void OptionsPanel::writeControls() {
    rangeEdit->setText(rangeText);
    outputEdit->setText(outputFolderText);
}

// Takes the number stored as an entry's data, despite the parameter's name. The order of the keys
// is tied to the 0 and 4 given to the format box, so a new key belongs at the end, with the 5 here
// and in comboIndexOf raised. Numbers out of range give "docx".
QString OptionsPanel::formatKey(int comboIndex) {
    static const char* const keys[] = {"docx", "txt", "html", "rtf", "docx-flow"};
    return comboIndex >= 0 && comboIndex < 5 ? keys[comboIndex] : "docx";
}

int OptionsPanel::comboIndexOf(const QString& key) {
    for (int i = 0; i < 5; ++i)
        if (formatKey(i) == key) return i;
    return 0;
}

// Goes from key to number to list position: "docx-flow" gives 4, which findData finds at index 1.
// A key without an entry, such as "txt", gives 1, findData returns -1, and max selects the first
// entry.
void OptionsPanel::selectFormat(const QString& key) {
    formatCombo->setCurrentIndex(std::max(formatCombo->findData(comboIndexOf(key)), 0));
}

QString OptionsPanel::recognitionKey() const { return recognitionCombo->currentData().toString(); }

// An unknown key makes findData return -1, which max turns into 0, the Automatic entry.
void OptionsPanel::selectRecognition(const QString& key) {
    recognitionCombo->setCurrentIndex(std::max(recognitionCombo->findData(key), 0));
}

// Does nothing when no row is current, so callers need not check.
void OptionsPanel::setCurrentRowField(int column, const QString& text) {
    const int row = list_->currentRow();
    if (row >= 0) list_->setField(row, static_cast<FileItemColumn>(column), text);
}

// Acts only when the box becomes checked. Unchecking it leaves the rows with the format they have.
void OptionsPanel::onApplyToAll() {
    if (!applyToAll->isChecked()) return;
    const QString key = formatKey(formatCombo->currentData().toInt());
    lastFormat = key;
    for (int r = 0; r < list_->rowCount(); ++r) list_->setField(r, Format, key);
}

// lastFormat is remembered even when no row takes the format, because resetForCleanAll selects it
// again.
void OptionsPanel::onFormatChanged(int index) {
    const QString key = formatKey(formatCombo->itemData(index).toInt());
    lastFormat = key;
    if (applyToAll->isChecked()) {
        for (int r = 0; r < list_->rowCount(); ++r) list_->setField(r, Format, key);
    } else {
        setCurrentRowField(Format, key);
    }
    list_->viewport()->update();
}

void OptionsPanel::onAllPages() {
    // Comes first because setCurrentRowField drops the value when there is no current row.
    list_->ensureSelection();
    // The pair is auto-exclusive, and Qt refuses to uncheck the checked button of such a pair.
    // Checking the new one first is what releases the other.
    allPages->setChecked(true);
    custom->setChecked(false);
    rangeEdit->setEnabled(false);  // as for a row loaded with All Pages
    setCurrentRowField(PageRange, kAllPages);
    showRangeProblem();
}

void OptionsPanel::onCustom() {
    list_->ensureSelection();
    custom->setChecked(true);
    allPages->setChecked(false);
    // Otherwise a custom range could never be typed for a new row.
    rangeEdit->setEnabled(true);
    // Takes over whatever the edit holds, which may be left from another row: loadRowIntoPanel
    // does not change the text for a row set to All Pages.
    readControls();
    setCurrentRowField(PageRange, rangeText.trimmed());
    showRangeProblem();
}

void OptionsPanel::onRangeEdited() {
    readControls();
    // The row gets the trimmed text while rangeText keeps what was typed: " 1,5 " is stored as
    // "1,5".
    setCurrentRowField(PageRange, rangeText.trimmed());
    showRangeProblem();
}

// Checks the current row's stored range against its page count; a count that is not a number reads
// as 0. With All Pages chosen, or no current row, the problem stays empty, and that same path
// clears the message, tool tip, description and mark.
void OptionsPanel::showRangeProblem() {
    const int row = list_->currentRow();
    QString problem;
    if (row >= 0 && custom->isChecked())
        problem = pageRangeProblem(list_->field(row, PageRange), list_->field(row, PageCount).toInt());
    rangeProblem->setText(problem);
    rangeEdit->setToolTip(problem);
    rangeEdit->setAccessibleDescription(problem);
    markLineEditInvalid(rangeEdit, !problem.isEmpty());
}

bool OptionsPanel::eventFilter(QObject* watched, QEvent* event) {
    // Entering the field counts as choosing Custom, so its text is stored in the row before a key
    // is pressed. The event is passed on, so the edit still gets its focus.
    if (watched == rangeEdit && event->type() == QEvent::FocusIn) onCustom();
    return QWidget::eventFilter(watched, event);
}

// The folder the output goes to now: the chosen one, else the current row's
// PDF folder; empty when neither is known.
QString OptionsPanel::effectiveOutputFolder() const {
    const QString chosen = outputEdit->text().trimmed();
    // Callers can rely on a closing slash: "/out" becomes "/out/", and a row whose file is
    // "/docs/a.pdf" gives "/docs/".
    if (!chosen.isEmpty()) return chosen.endsWith('/') ? chosen : chosen + '/';
    const int row = list_->currentRow();
    if (row < 0) return QString();
    return QFileInfo(list_->field(row, File)).absolutePath() + '/';
}

void OptionsPanel::onBrowse() {
    // Opens where the output goes now, not in the working folder.
    QString start = effectiveOutputFolder();
    // The folder typed or derived may not exist, and the dialog then starts in the home folder.
    if (start.isEmpty() || !QFileInfo(start).isDir()) start = QDir::homePath();
    QString folder = prompts().chooseFolder(this, "Choose the output folder", start);
    // An empty answer leaves the output folder as it was.
    if (folder.isEmpty()) return;
    if (!folder.endsWith('/')) folder += '/';
    outputFolderText = folder;
    writeControls();
}

void OptionsPanel::onReveal() {
    readControls();
    const QString folder = effectiveOutputFolder();
    if (folder.isEmpty()) return;
    // Comes before opening, since a folder typed into the edit need not exist yet.
    MakeDirs(folder.toStdString());
    if (!prompts().openInShell(folder, false))
        prompts().inform(this, "Lexaro",
                         "No file manager is set up to open folders. The output folder is:\n\n" + folder,
                         PromptIcon::Error);
}

// Shows a row's values without storing anything in the list. The row has to be the current one,
// because showRangeProblem looks at currentRow, not at this argument. It is called after the
// buttons are set, as it also asks whether Custom is checked.
void OptionsPanel::loadRowIntoPanel(int row) {
    if (row < 0 || row >= list_->rowCount()) return;
    nameLabel = list_->field(row, FileName);
    infoLabel = pagesText(list_->field(row, PageCount)) + ", " + list_->field(row, FileSize);
    noSelection = false;
    const QString range = list_->field(row, PageRange);
    if (range == kAllPages) {
        allPages->setChecked(true);
        custom->setChecked(false);
        rangeEdit->setEnabled(false);
    } else {
        custom->setChecked(true);
        allPages->setChecked(false);
        rangeEdit->setEnabled(true);
        rangeText = range;
        writeControls();
    }
    selectFormat(list_->field(row, Format).trimmed());
    showRangeProblem();
    update();
}

// Returns the row-related controls to their starting state, but with the last chosen format.
// Custom will next start from "1". The thumbnail and noSelection are not touched; dropThumbnail
// and setFileLoaded handle those.
void OptionsPanel::resetForCleanAll() {
    rangeText = "1";
    writeControls();
    selectFormat(lastFormat);
    nameLabel.clear();
    infoLabel.clear();
    applyToAll->setChecked(false);
    allPages->setChecked(true);
    custom->setChecked(false);
    rangeEdit->setEnabled(false);
    showRangeProblem();
    update();
}

// noSelection only chooses the background and frame colours in paintEvent; the controls are
// switched by enableFileControls.
void OptionsPanel::setFileLoaded(bool loaded) {
    noSelection = !loaded;
    update();
}

void OptionsPanel::setInfoLines(const QString& name, const QString& info) {
    nameLabel = name;
    infoLabel = info;
    update();
}

QRect OptionsPanel::previewFrameRect() const { return previewFrame_->geometry(); }

// Scales by the tighter side and centres the result, enlarging small images too. A full frame of
// 210 x 112 leaves a box of 204 x 108; an image of 102 x 216 gets min(108 / 216, 204 / 102) = 0.5,
// so 51 x 108, set in by (204 - 51) / 2 = 76. An empty image or box gives an empty rectangle,
// which also avoids dividing by zero.
QRect OptionsPanel::fitInto(const QRect& box, const QSize& image) {
    if (image.isEmpty() || box.isEmpty()) return {};
    const double scale = std::min(double(box.height()) / image.height(), double(box.width()) / image.width());
    const int w = int(image.width() * scale);
    const int h = int(image.height() * scale);
    return QRect(box.x() + (box.width() - w) / 2, box.y() + (box.height() - h) / 2, w, h);
}

void OptionsPanel::setThumbnail(const QImage& image) {
    thumbnail_ = image;
    thumbnailRect_ = fitInto(previewFrameRect().adjusted(3, 2, -3, -2), image.size());
    update();
}

// A null image makes paintEvent skip the picture, so the eye beneath shows again.
void OptionsPanel::dropThumbnail() {
    thumbnail_ = QImage();
    thumbnailRect_ = QRect();
    update();
}

void OptionsPanel::enableFileControls(bool enable) {
    for (QWidget* w : std::initializer_list<QWidget*>{browse, reveal, applyToAll, formatCombo, recognitionCombo,
                                                      outputEdit, allPages, custom})
        w->setEnabled(enable);
    // The range edit follows "Custom" as well as the list.
    rangeEdit->setEnabled(enable && custom->isChecked());
}

// Labels marked "grey" are passed over because their colour comes from a style sheet.
void OptionsPanel::setTextColour(const QColor& colour) {
    for (QLabel* l : labels_) {
        if (l->property("grey").toBool()) continue;
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, colour);
        l->setPalette(pal);
    }
}

void OptionsPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), noSelection ? palette().color(QPalette::Button) : QColor(252, 252, 252));
    p.setPen(kLineColour);
    p.drawLine(0, 0, 0, height() - 1);
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    // Without a preview only the background and the two side lines are painted; the name and info
    // lines go with it.
    if (!previewShown_) return;

    p.setPen(kGreyText);
    p.drawText(nameRect_, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(nameLabel, Qt::ElideRight, nameRect_.width()));
    // A long name is shortened with dots, whereas the info line is simply cut at its rectangle.
    // The clip has to be undone by restore, or the separator and frame below would not appear.
    p.save();
    p.setClipRect(infoRect_);
    p.drawText(infoRect_, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, infoLabel);
    p.restore();

    p.setPen(kLineColour);
    p.drawLine(0, separator_->y(), width() - 1, separator_->y());

    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(previewFrameRect()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(frame, 5.5, 5.5);
    p.fillPath(path, noSelection ? QColor(227, 227, 227) : QColor(245, 245, 245));
    p.setPen(QPen(QColor(200, 200, 200), 2));
    p.drawPath(path);

    // The empty-preview eye, centred in the frame.
    const QRect inner = previewFrameRect().adjusted(3, 3, -3, -3);
    RenderManager& cache = RenderManager::instance();
    // Each getImage is matched by a releaseImage, and the picture is used only in between.
    SkinPicture* eye = cache.getImage("Res/NoItemUI/default_eye.png");
    eye->draw(p, QPoint(inner.x() + (inner.width() - eye->width()) / 2, inner.y() + (inner.height() - eye->height()) / 2));
    cache.releaseImage(eye);

    // Drawn after the eye so that the page picture covers it.
    if (!thumbnail_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(thumbnailRect_, thumbnail_);
    }
}

void OptionsPanel::mousePressEvent(QMouseEvent* event) {
    // Pressing a bare part of the panel drags the whole window, with the move left to the window
    // system. windowHandle is null until the native window exists, hence the check.
    if (event->button() == Qt::LeftButton && window()->windowHandle()) window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

}  // namespace lexaro
