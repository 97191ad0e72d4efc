/*
 * Shows the files as table rows and turns presses on a row's icons, or choices in its context
 * menu, into deletions or openInShell signals. Each row gets an id that stays with it while its
 * position shifts, so a holder of the id can find the row again through RowOf. Texts change
 * through SetField, which tells listeners by id. Icon hits are tested against the RowGeometry
 * rectangles, in viewport coordinates. DeleteRows emits nothing itself; its callers here emit
 * listChanged afterwards.
 */
#include "SkinListCtrl.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

#include "CSkinMenu.h"
#include "RowPainter.h"

namespace lexaro {

namespace {
constexpr int kIdRole = Qt::UserRole + 1;
}

CSkinListCtrl::CSkinListCtrl(QWidget* parent) : QTableWidget(0, kFileItemColumns, parent) {
    setObjectName("fileList");
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowGeometry::kRowHeight);
    for (int c = 0; c < kFileItemColumns; ++c) {
        setColumnWidth(c, kFileItemWidths[c]);
        // A column of width 0 is hidden but keeps its items, so Field and SetField still work on
        // it.
        setColumnHidden(c, kFileItemWidths[c] == 0);
    }
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without tracking, move events come only while a button is held, and the hover row would not
    // follow the pointer.
    setMouseTracking(true);
    setItemDelegate(new CRowPainter(this));
}

RowId CSkinListCtrl::InsertRow(int index, const QStringList& fields) {
    index = std::clamp(index, 0, rowCount());
    insertRow(index);
    // value(c) is empty past the end of fields, so a short list still fills the row; SetField
    // ignores a cell without an item.
    for (int c = 0; c < kFileItemColumns; ++c) setItem(index, c, new QTableWidgetItem(fields.value(c)));
    const RowId id = nextId_++;
    // Kept on the column 0 item, so the id moves with the row when others come or go above it.
    item(index, 0)->setData(kIdRole, QVariant::fromValue<quint64>(id));
    return id;
}

QString CSkinListCtrl::Field(int row, FileItemColumn column) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void CSkinListCtrl::SetField(int row, FileItemColumn column, const QString& text) {
    QTableWidgetItem* it = item(row, column);
    if (!it) return;
    // Equal text emits no signal, so a listener that writes the same value back does not set off
    // another round.
    if (it->text() == text) return;
    it->setText(text);
    emit fieldChanged(IdOf(row), column, text);
}

RowId CSkinListCtrl::IdOf(int row) const {
    const QTableWidgetItem* it = item(row, 0);
    return it ? it->data(kIdRole).value<quint64>() : 0;
}

int CSkinListCtrl::RowOf(RowId id) const {
    for (int r = 0; r < rowCount(); ++r)
        if (IdOf(r) == id) return r;
    return -1;
}

QList<RowId> CSkinListCtrl::RowIds() const {
    QList<RowId> ids;
    for (int r = 0; r < rowCount(); ++r) ids << IdOf(r);
    return ids;
}

bool CSkinListCtrl::SetFieldById(RowId id, FileItemColumn column, const QString& text) {
    const int row = RowOf(id);
    if (row < 0) return false;
    SetField(row, column, text);
    return true;
}

QList<int> CSkinListCtrl::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows << index.row();
    // The selection model promises no order, and FirstSelectedRow relies on the smallest row
    // coming first.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int CSkinListCtrl::FirstSelectedRow() const {
    const QList<int> rows = SelectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

void CSkinListCtrl::SelectOnly(int row) {
    clearSelection();
    if (row < 0 || row >= rowCount()) return;
    selectRow(row);
    setCurrentCell(row, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    scrollToItem(item(row, 0));
}

void CSkinListCtrl::EnsureSelection() {
    if (SelectedRows().isEmpty() && rowCount() > 0) SelectOnly(rowCount() - 1);
}

// Removes from the bottom up, since each removal moves up the rows below it: {1, 3, 3} becomes 3,
// 1, and row 1 is still the same row at its turn. Duplicates go because a second removeRow(3)
// would take the row that moved up. The hover number may now mean another row, so it is reset.
void CSkinListCtrl::DeleteRows(QList<int> rows) {
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int r : rows) removeRow(r);
    SetHoverRow(-1);
}

QMenu* CSkinListCtrl::BuildContextMenu(int row, QWidget* parent) {
    auto* menu = new CSkinMenu("Res/ListCtrl/Menu/", parent);
    menu->setObjectName("listContextMenu");
    auto add = [&](int command, const char* text, const char* picture) {
        QAction* action = menu->AppendItem(command, text, QString("Res/ListCtrl/Menu/") + picture);
        connect(action, &QAction::triggered, this, [this, row, command] {
            switch (command) {
            case kCmdDelete:
                if (row < rowCount()) {
                    DeleteRows({row});
                    emit listChanged();
                }
                break;
            case kCmdOpenSource: emit openInShell(Field(row, File), false); break;
            case kCmdShowSource: emit openInShell(Field(row, File), true); break;
            case kCmdOpenOutput: emit openInShell(Field(row, File_dst), false); break;
            case kCmdShowOutput: emit openInShell(Field(row, File_dst), true); break;
            }
        });
    };
    add(kCmdDelete, "Delete", "delete.png");
    menu->AppendSeparator();
    add(kCmdOpenSource, "Open Source File", "pdf.png");
    add(kCmdShowSource, "Show Source Folder", "dir.png");
    add(kCmdOpenOutput, "Open Output File", "docx.png");
    add(kCmdShowOutput, "Show Output Folder", "dir.png");
    return menu;
}

// The icons are placed within the whole row, so the rectangle takes its height from column 0 and
// its width from the viewport. None gives an empty rectangle, which contains no point.
QRect CSkinListCtrl::ButtonRect(int row, RowButton button) const {
    const QRect cell = visualRect(model()->index(row, 0));
    const QRect rowRect(0, cell.y(), viewport()->width(), cell.height());
    switch (button) {
    case RowButton::Remove: return RowGeometry::RemoveButton(rowRect);
    case RowButton::PdfIcon: return RowGeometry::PdfIcon(rowRect);
    case RowButton::OutputIcon: return RowGeometry::OutputIcon(rowRect);
    case RowButton::SearchIcon: return RowGeometry::SearchIcon(rowRect);
    case RowButton::None: break;
    }
    return {};
}

// rowOut may be null; otherwise it gets the row even when no button is hit, or -1 when pos is on
// no row.
CSkinListCtrl::RowButton CSkinListCtrl::ButtonAt(const QPoint& pos, int* rowOut) const {
    const int row = rowAt(pos.y());
    if (rowOut) *rowOut = row;
    if (row < 0) return RowButton::None;
    for (RowButton b : {RowButton::Remove, RowButton::PdfIcon, RowButton::OutputIcon, RowButton::SearchIcon})
        if (ButtonRect(row, b).contains(pos)) return b;
    return RowButton::None;
}

void CSkinListCtrl::RunRowButton(int row, RowButton button) {
    switch (button) {
    case RowButton::Remove:
        DeleteRows({row});
        emit listChanged();
        break;
    case RowButton::PdfIcon: emit openInShell(Field(row, File), false); break;
    case RowButton::OutputIcon: emit openInShell(Field(row, File_dst), false); break;
    case RowButton::SearchIcon: emit openInShell(Field(row, File_dst), true); break;
    case RowButton::None: break;
    }
}

void CSkinListCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QTableWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    int row = -1;
    const RowButton button = ButtonAt(pos, &row);
    if (row < 0) {
        // A press on the empty area is not passed to the base class, so it does not clear the
        // selection; with nothing selected, the last row is taken.
        EnsureSelection();
        return;
    }
    if (button != RowButton::None) RunRowButton(row, button);
    QTableWidget::mousePressEvent(event);
    // Looked up again because Remove may have changed what lies under the pointer: after removing
    // row 2 of five, the old row 3 is row 2 and counts as clicked; after removing the last row
    // there may be none.
    const int hit = rowAt(pos.y());
    if (hit >= 0) emit rowClicked(hit);
}

// SetHoverRow repaints only when the row changes, so moves within one row need the update below,
// widened to reach the columns right of the first.
void CSkinListCtrl::mouseMoveEvent(QMouseEvent* event) {
    SetHoverRow(rowAt(event->position().toPoint().y()));
    // The row's icons show their hover and down pictures under the pointer.
    if (hoverRow_ >= 0) viewport()->update(visualRect(model()->index(hoverRow_, 0)).adjusted(0, 0, viewport()->width(), 0));
    QTableWidget::mouseMoveEvent(event);
}

void CSkinListCtrl::leaveEvent(QEvent* event) {
    SetHoverRow(-1);
    QTableWidget::leaveEvent(event);
}

void CSkinListCtrl::SetHoverRow(int row) {
    if (row == hoverRow_) return;
    hoverRow_ = row;
    viewport()->update();
}

void CSkinListCtrl::contextMenuEvent(QContextMenuEvent* event) {
    const int row = rowAt(event->pos().y());
    if (row < 0) return;  // only a click on a row has a menu
    QMenu* menu = BuildContextMenu(row, this);
    menu->exec(event->globalPos());
    // The menu is a child of this list, so without this one more menu would stay in memory after
    // each right click.
    menu->deleteLater();
}

void CSkinListCtrl::RedrawStatusImages() {
    for (int r = 0; r < rowCount(); ++r) {
        const QRect cell = visualRect(model()->index(r, PageRange));
        if (cell.isValid()) viewport()->update(cell);
    }
}

}  // namespace lexaro
