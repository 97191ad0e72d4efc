#pragma once

#include <QTableWidget>

#include "FileItem.h"

class QMenu;

namespace lexaro {

// The file list: one row per file, the FileItem fields as the texts of the
// ten columns. Each row also carries a stable identity so that a conversion
// run keeps writing into the right row while rows come and go.
class FileList : public QTableWidget {
    Q_OBJECT
public:
    // Parts of a row that react to a click.
    enum class RowButton { None, Remove, PdfIcon, OutputIcon, SearchIcon };

    explicit FileList(QWidget* parent = nullptr);

    RowId addRow(int index, const QStringList& fields);
    QString field(int row, FileItemColumn column) const;
    void setField(int row, FileItemColumn column, const QString& text);

    RowId idOf(int row) const;
    int rowOf(RowId id) const;  // -1 when the row is gone
    QList<RowId> rowIds() const;
    // Changes the row's field when it still exists; false when it is gone.
    bool setFieldById(RowId id, FileItemColumn column, const QString& text);

    // Selected rows in ascending order; the options panel works on the first.
    QList<int> selectedRows() const;
    int firstSelectedRow() const;
    void selectOnly(int row);
    void ensureSelection();

    // Deletes the rows; does not announce it.
    void deleteRows(QList<int> rows);

    int animationFrame = 0;  // 0..6: the animation image of converting rows
    int hoverRow() const { return hoverRow_; }

    // The context menu for a row (its actions carry the command numbers).
    QMenu* buildContextMenu(int row, QWidget* parent);
    // Where the row's buttons are, in viewport coordinates.
    QRect buttonRect(int row, RowButton button) const;
    RowButton buttonAt(const QPoint& viewportPos, int* row) const;
    void redrawStatusImages();

signals:
    void listChanged();                                         // rows were removed
    void openInShell(const QString& path, bool showInFolder);  // open or show a file
    void rowClicked(int row);
    // A row's field changed (from the run or the panel).
    void fieldChanged(lexaro::RowId id, int column, const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void runRowButton(int row, RowButton button);
    void setHoverRow(int row);

    RowId nextId_ = 1;
    int hoverRow_ = -1;
};

// Menu command numbers of the context menu.
enum ContextCommand : int {
    kCmdDelete = 32780,
    kCmdOpenSource = 32781,
    kCmdShowSource = 32790,
    kCmdOpenOutput = 32782,
    kCmdShowOutput = 32783,
};

}  // namespace lexaro
