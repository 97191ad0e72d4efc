#pragma once

#include <QImage>
#include <QWidget>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;

namespace lexaro {

class CSkinListCtrl;

// The options panel on the right: the loaded row's name, size and preview,
// its output format and page range, and the run's output folder.
class CDlg_Option : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 477;

    CDlg_Option(CSkinListCtrl* list, QWidget* parent = nullptr);

    // Exchange of the edits' texts with rangeText and outputFolderText.
    void ReadControls();
    void WriteControls();

    void LoadRowIntoPanel(int row);
    void ResetForCleanAll();
    void SetFileLoaded(bool loaded);  // clears or sets noSelection
    void SetInfoLines(const QString& name, const QString& info);
    void SetThumbnail(const QImage& image);
    void DropThumbnail();
    void EnableFileControls(bool enable);
    void SetTextColour(const QColor& colour);

    // Where the preview goes, in panel coordinates.
    QRect PreviewFrameRect() const;
    QRect ThumbnailRect() const { return thumbnailRect_; }
    const QImage& Thumbnail() const { return thumbnail_; }
    // The scaled, centred rectangle of an image of the given size in a box.
    static QRect FitInto(const QRect& box, const QSize& image);

    QString rangeText = "1";
    QString outputFolderText;
    QString nameLabel;
    QString infoLabel;
    bool noSelection = true;

    // Controls, named after their roles (the tests and the skin find them).
    // Picture check buttons and buttons (CShadeButtonST) and the skinned
    // format box (CSkinComboBox).
    QAbstractButton* applyToAll;
    QComboBox* formatCombo;
    QAbstractButton* allPages;
    QAbstractButton* custom;
    QLineEdit* rangeEdit;
    QLineEdit* outputEdit;
    QAbstractButton* browse;
    QAbstractButton* reveal;

    static QString FormatKey(int comboIndex);
    static int ComboIndexOf(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OnApplyToAll();
    void OnFormatChanged(int index);
    void OnAllPages();
    void OnCustom();
    void OnRangeEdited();
    void OnBrowse();
    void OnReveal();
    void SetCurrentRowField(int column, const QString& text);

    CSkinListCtrl* list_;
    QList<QLabel*> labels_;
    QWidget* previewFrame_;
    QWidget* separator_;
    QRect nameRect_;
    QRect infoRect_;
    QImage thumbnail_;
    QRect thumbnailRect_;
};

}  // namespace lexaro
