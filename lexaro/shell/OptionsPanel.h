#pragma once

#include <QImage>
#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace lexaro {

class FileList;

// The options panel on the right: the loaded row's name, size and preview,
// its output format and page range, and the run's output folder.
class OptionsPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 541;

    // Short of room for the whole panel (the window's body under kHeight):
    // the controls closer together and the preview smaller or left out, so
    // that every control shows without scrolling in as little as compactHeight().
    void setCompact(bool compact);
    bool isCompact() const { return compact_; }
    int compactHeight() const { return compactHeight_; }
    bool previewShown() const { return previewShown_; }

    OptionsPanel(FileList* list, QWidget* parent = nullptr);

    // Exchange of the edits' texts with rangeText and outputFolderText.
    void readControls();
    void writeControls();

    void loadRowIntoPanel(int row);
    void resetForCleanAll();
    void setFileLoaded(bool loaded);  // clears or sets noSelection
    void setInfoLines(const QString& name, const QString& info);
    void setThumbnail(const QImage& image);
    void dropThumbnail();
    void enableFileControls(bool enable);
    void setTextColour(const QColor& colour);

    // Where the preview goes, in panel coordinates.
    QRect previewFrameRect() const;
    QRect thumbnailRect() const { return thumbnailRect_; }
    const QImage& thumbnail() const { return thumbnail_; }
    // The scaled, centred rectangle of an image of the given size in a box.
    static QRect fitInto(const QRect& box, const QSize& image);

    QString rangeText = "1";
    QString outputFolderText;
    // The format chosen last: new rows take it, and the settings keep it.
    QString lastFormat = "docx";
    QString nameLabel;
    QString infoLabel;
    bool noSelection = true;

    // Controls, named after their roles (the tests and the skin find them).
    // Picture check buttons and buttons (PictureButton) and the skinned
    // format box (SkinComboBox).
    QAbstractButton* applyToAll;
    QComboBox* formatCombo;
    // Which pages text recognition reads: item data "auto", "off", "force"
    // (remembered in the settings as conversion/ocr).
    QComboBox* recognitionCombo;
    QAbstractButton* allPages;
    QAbstractButton* custom;
    QLineEdit* rangeEdit;
    QLabel* rangeProblem;  // why the range is wrong, under the field; empty when it is fine
    QLineEdit* outputEdit;
    QAbstractButton* browse;
    QAbstractButton* reveal;
    // Carry the fonts the text uses in the .docx (remembered in the settings).
    QCheckBox* embedFonts;

    // What the empty output folder field means.
    static constexpr const char* kNextToEachPdf = "Next to each PDF";
    // The folder the output goes to now (ends with '/'): the chosen one,
    // else the current row's PDF folder; empty when neither is known.
    QString effectiveOutputFolder() const;

    QString recognitionKey() const;
    void selectRecognition(const QString& key);  // the first entry for an unknown key

    static QString formatKey(int comboIndex);
    static int comboIndexOf(const QString& key);  // the item data of a format key
    // Shows the format box's entry of a format key (the first entry for an unknown one).
    void selectFormat(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void onApplyToAll();
    void onFormatChanged(int index);
    void onAllPages();
    void onCustom();
    void onRangeEdited();
    // Checks the current row's range against its page count and shows the
    // result on the field.
    void showRangeProblem();
    void onBrowse();
    void onReveal();
    void setCurrentRowField(int column, const QString& text);
    // Places the controls top to bottom for the current arrangement; returns
    // the bottom of the last one.
    int placeControls();
    // The preview under the controls: its full size, or in the compact
    // arrangement what height is left (none when too little is).
    void placePreview();

    FileList* list_;
    QList<QLabel*> labels_;
    QLabel* title_;
    QLabel* formatLabel_;
    QLabel* recognitionLabel_;
    QLabel* rangeLabel_;
    QLabel* rangeExample_;
    QLabel* outputLabel_;
    QLabel* previewLabel_;
    bool compact_ = false;
    bool previewShown_ = true;
    int controlsBottom_ = 0;
    int compactHeight_ = kHeight;
    QWidget* previewFrame_;
    QWidget* separator_;
    QRect nameRect_;
    QRect infoRect_;
    QImage thumbnail_;
    QRect thumbnailRect_;
};

}  // namespace lexaro
