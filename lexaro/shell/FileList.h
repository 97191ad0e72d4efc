#pragma once

#include <QHash>
#include <QTableWidget>

#include "FileItem.h"

class QMenu;

namespace lexaro {

// The file list: one row per file, the FileItem fields as the texts of its
// columns. Each row also carries a stable identity so that a conversion run
// keeps writing into the right row while rows come and go. Passwords live
// beside the model, keyed by that identity: accessibility reads every cell.
class FileList : public QTableWidget {
    Q_OBJECT
public:
    // Parts of a row that react to a click.
    enum class RowButton { None, Remove, PdfIcon, OutputIcon, SearchIcon };

    explicit FileList(QWidget* parent = nullptr);

    RowId addRow(int index, const QStringList& fields, const QString& password = QString());
    QString field(int row, FileItemColumn column) const;
    void setField(int row, FileItemColumn column, const QString& text);

    RowId idOf(int row) const;
    int rowOf(RowId id) const;  // -1 when the row is gone
    QList<RowId> rowIds() const;
    // Changes the row's field when it still exists; false when it is gone.
    bool setFieldById(RowId id, FileItemColumn column, const QString& text);
    // The reason shown when the pointer rests on the row (empty: none).
    void setRowReason(RowId id, const QString& reason);
    QString rowReason(int row) const;

    QString password(int row) const;
    QString passwordOf(RowId id) const;

    // Selected rows in ascending order; the options panel works on the current row.
    QList<int> selectedRows() const;
    int firstSelectedRow() const;
    void selectOnly(int row);
    // Selects the current row (else the last) when nothing is selected.
    void ensureSelection();

    // Deletes the rows and says which went (rowsDeleted); listChanged is
    // left to the caller.
    void deleteRows(QList<int> rows);

    int animationFrame = 0;  // 0..6: the animation image of converting rows
    int hoverRow() const { return hoverRow_; }

    // The context menu for a row (its actions carry the command numbers).
    QMenu* buildContextMenu(int row, QWidget* parent);
    // Where the row's buttons are, in viewport coordinates.
    QRect buttonRect(int row, RowButton button) const;
    RowButton buttonAt(const QPoint& viewportPos, int* row) const;
    // What a row's button does, for its tool tip.
    static QString buttonName(RowButton button);
    void redrawStatusImages();
    // Does what the row's button does (a click on it, or its stand-in in
    // the accessibility tree, see RowActions).
    void runRowButton(int row, RowButton button);

signals:
    void listChanged();                                         // rows were removed
    void openInShell(const QString& path, bool showInFolder);  // open or show a file
    void rowClicked(int row);
    // Rows are about to go (by any path: button, menu, key, Clean All).
    void rowsDeleted(const QList<lexaro::RowId>& ids);
    // A row's field changed (from the run or the panel).
    void fieldChanged(lexaro::RowId id, int column, const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setHoverRow(int row);

    void updateRow(int row);

    RowId nextId_ = 1;
    QHash<RowId, QString> passwords_;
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
