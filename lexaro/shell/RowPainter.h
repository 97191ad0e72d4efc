#pragma once

#include <QStyledItemDelegate>

namespace lexaro {

class FileList;

// Geometry of a row, shared by the drawing and the hit tests. The name and
// the bar start from the row's left edge; the status block and the icons
// keep to its right edge, so a wider window widens the bar.
struct RowGeometry {
    static constexpr int kRowHeight = 53;
    static constexpr int kTextLeft = 64;           // file name and second line
    static constexpr int kNameTop = 8;
    static constexpr int kSecondLineTop = 28;
    static constexpr int kBarFrom = kTextLeft + 130;
    static constexpr int kBarEndFromRight = 85;    // the bar ends this far from the right edge
    static constexpr int kBarHeight = 11;
    static constexpr int kStatusBlock = 225;       // status picture, status text, icons
    static int statusLeft(const QRect& row) { return row.right() + 1 - kStatusBlock; }
    static int nameWidth(const QRect& row) { return statusLeft(row) - row.x() - kTextLeft - 6; }
    static int barTo(const QRect& row) { return row.right() + 1 - kBarEndFromRight; }
    static QRect removeButton(const QRect& row) { return {row.x() + 4, row.y() + 19, 15, 15}; }
    static QRect pdfIcon(const QRect& row) { return {row.x() + 24, row.y() + 10, 32, 32}; }
    // The status keeps to the first line: the progress bar runs under it.
    static QRect statusImage(const QRect& row) { return {statusLeft(row), row.y() + 6, 18, 18}; }
    static QRect statusText(const QRect& row) { return {statusLeft(row) + 22, row.y() + kNameTop, 142, 18}; }
    static QRect outputIcon(const QRect& row) { return {row.right() + 1 - 59, row.y() + 6, 18, 18}; }
    static QRect searchIcon(const QRect& row) { return {row.right() + 1 - 33, row.y() + 6, 18, 18}; }
};

// Draws the rows of the file list. Every visible cell paints the whole row,
// clipped to itself, so that a partial repaint never leaves a gap.
class RowPainter : public QStyledItemDelegate {
public:
    explicit RowPainter(FileList* list);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The status image's name for a status text: "success", "failure",
    // "waiting", or "1".."7" for the animation frame.
    static QString statusImageName(const QString& status, int animationFrame);
    // The progress bar's percentage, or -1 when no bar is drawn.
    static int progressOf(const QString& indicator);

private:
    void paintRow(QPainter* p, const QRect& row, int rowIndex, bool selected) const;
    FileList* list_;
};

// One row picture by name (see SkinRowPictures.h), enabled or disabled.
void drawRowImage(QPainter* p, const QRect& rect, const QString& name, bool enabled);

}  // namespace lexaro
