#include "FileList.h"

#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

#include <QPainter>

#include "RowPainter.h"
#include "SkinMenu.h"
#include "SkinPalette.h"

namespace lexaro {

namespace {
constexpr int kIdRole = Qt::UserRole + 1;
}

FileList::FileList(QWidget* parent) : QTableWidget(0, kFileItemColumns, parent) {
    setObjectName("fileList");
    QStringList headers;
    for (const char* header : kFileItemHeaders) headers << header;
    setHorizontalHeaderLabels(headers);
    setAccessibleName("Files");
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);  // rows fill a wider window
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowGeometry::kRowHeight);
    for (int c = 0; c < kFileItemColumns; ++c) {
        setColumnWidth(c, kFileItemWidths[c]);
        setColumnHidden(c, kFileItemWidths[c] == 0);
    }
    setShowGrid(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);  // Tab leaves the list for the next control
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setItemDelegate(new RowPainter(this));
    // The focus ring goes with the current row.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, viewport(), qOverload<>(&QWidget::update));
}

RowId FileList::addRow(int index, const QStringList& fields, const QString& password) {
    index = std::clamp(index, 0, rowCount());
    insertRow(index);
    for (int c = 0; c < kFileItemColumns; ++c) setItem(index, c, new QTableWidgetItem(fields.value(c)));
    const RowId id = nextId_++;
    item(index, 0)->setData(kIdRole, QVariant::fromValue<quint64>(id));
    if (!password.isEmpty()) passwords_.insert(id, password);
    return id;
}

QString FileList::field(int row, FileItemColumn column) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

void FileList::setField(int row, FileItemColumn column, const QString& text) {
    QTableWidgetItem* it = item(row, column);
    if (!it) return;
    if (it->text() == text) return;
    it->setText(text);
    // Every cell paints the whole row, and most fields are in hidden
    // columns: repaint the row, not only the changed cell.
    updateRow(row);
    emit fieldChanged(idOf(row), column, text);
}

void FileList::updateRow(int row) {
    const QRect cell = visualRect(model()->index(row, 0));
    if (cell.isValid()) viewport()->update(QRect(0, cell.y(), viewport()->width(), cell.height()));
}

void FileList::setRowReason(RowId id, const QString& reason) {
    const int row = rowOf(id);
    if (row < 0) return;
    for (int c = 0; c < kFileItemColumns; ++c)
        if (QTableWidgetItem* it = item(row, c)) it->setToolTip(reason);
}

QString FileList::rowReason(int row) const {
    const QTableWidgetItem* it = item(row, 0);
    return it ? it->toolTip() : QString();
}

QString FileList::password(int row) const { return passwords_.value(idOf(row)); }

QString FileList::passwordOf(RowId id) const { return passwords_.value(id); }

RowId FileList::idOf(int row) const {
    const QTableWidgetItem* it = item(row, 0);
    return it ? it->data(kIdRole).value<quint64>() : 0;
}

int FileList::rowOf(RowId id) const {
    for (int r = 0; r < rowCount(); ++r)
        if (idOf(r) == id) return r;
    return -1;
}

QList<RowId> FileList::rowIds() const {
    QList<RowId> ids;
    for (int r = 0; r < rowCount(); ++r) ids << idOf(r);
    return ids;
}

bool FileList::setFieldById(RowId id, FileItemColumn column, const QString& text) {
    const int row = rowOf(id);
    if (row < 0) return false;
    setField(row, column, text);
    return true;
}

QList<int> FileList::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

int FileList::firstSelectedRow() const {
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

void FileList::selectOnly(int row) {
    clearSelection();
    if (row < 0 || row >= rowCount()) return;
    selectRow(row);
    setCurrentCell(row, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    scrollToItem(item(row, 0));
}

void FileList::ensureSelection() {
    if (!selectedRows().isEmpty() || rowCount() == 0) return;
    const int current = currentRow();
    selectOnly(current >= 0 && current < rowCount() ? current : rowCount() - 1);
}

void FileList::deleteRows(QList<int> rows) {
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<RowId> ids;
    for (int r : rows) ids << idOf(r);
    if (!ids.isEmpty()) emit rowsDeleted(ids);
    for (int r : rows) removeRow(r);
    for (RowId id : ids) passwords_.remove(id);
    setHoverRow(-1);
}

QMenu* FileList::buildContextMenu(int row, QWidget* parent) {
    auto* menu = new SkinMenu("Res/ListCtrl/Menu/", parent);
    menu->setObjectName("listContextMenu");
    auto add = [&](int command, const char* text, const char* picture) {
        QAction* action = menu->appendItem(command, text, QString("Res/ListCtrl/Menu/") + picture);
        connect(action, &QAction::triggered, this, [this, row, command] {
            switch (command) {
            case kCmdDelete:
                if (row < rowCount()) {
                    deleteRows({row});
                    emit listChanged();
                }
                break;
            case kCmdOpenSource: emit openInShell(field(row, File), false); break;
            case kCmdShowSource: emit openInShell(field(row, File), true); break;
            case kCmdOpenOutput: emit openInShell(field(row, OutputFile), false); break;
            case kCmdShowOutput: emit openInShell(field(row, OutputFile), true); break;
            }
        });
    };
    add(kCmdDelete, "Remove from list", "delete.png");
    menu->appendSeparator();
    add(kCmdOpenSource, "Open PDF", "pdf.png");
    add(kCmdShowSource, "Show PDF in folder", "dir.png");
    add(kCmdOpenOutput, "Open Word document", "docx.png");
    add(kCmdShowOutput, "Show Word document in folder", "dir.png");
    // A row not converted yet has no output to open or show.
    const bool hasOutput = row >= 0 && row < rowCount() && !field(row, OutputFile).trimmed().isEmpty();
    for (QAction* action : menu->actions())
        if (action->data().toInt() == kCmdOpenOutput || action->data().toInt() == kCmdShowOutput)
            action->setEnabled(hasOutput);
    return menu;
}

QRect FileList::buttonRect(int row, RowButton button) const {
    const QRect cell = visualRect(model()->index(row, 0));
    const QRect rowRect(0, cell.y(), viewport()->width(), cell.height());
    switch (button) {
    case RowButton::Remove: return RowGeometry::removeButton(rowRect);
    case RowButton::PdfIcon: return RowGeometry::pdfIcon(rowRect);
    case RowButton::OutputIcon: return RowGeometry::outputIcon(rowRect);
    case RowButton::SearchIcon: return RowGeometry::searchIcon(rowRect);
    case RowButton::None: break;
    }
    return {};
}

FileList::RowButton FileList::buttonAt(const QPoint& pos, int* rowOut) const {
    const int row = rowAt(pos.y());
    if (rowOut) *rowOut = row;
    if (row < 0) return RowButton::None;
    for (RowButton b : {RowButton::Remove, RowButton::PdfIcon, RowButton::OutputIcon, RowButton::SearchIcon})
        if (buttonRect(row, b).contains(pos)) return b;
    return RowButton::None;
}

void FileList::runRowButton(int row, RowButton button) {
    switch (button) {
    case RowButton::Remove:
        deleteRows({row});
        emit listChanged();
        break;
    case RowButton::PdfIcon: emit openInShell(field(row, File), false); break;
    case RowButton::OutputIcon: emit openInShell(field(row, OutputFile), false); break;
    case RowButton::SearchIcon: emit openInShell(field(row, OutputFile), true); break;
    case RowButton::None: break;
    }
}

void FileList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QTableWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    int row = -1;
    const RowButton button = buttonAt(pos, &row);
    if (row < 0) {
        ensureSelection();
        return;
    }
    if (button != RowButton::None) runRowButton(row, button);
    QTableWidget::mousePressEvent(event);
    const int hit = rowAt(pos.y());
    if (hit >= 0) emit rowClicked(hit);
}

void FileList::mouseMoveEvent(QMouseEvent* event) {
    setHoverRow(rowAt(event->position().toPoint().y()));
    // The row's icons show their hover and down pictures under the pointer.
    if (hoverRow_ >= 0) viewport()->update(visualRect(model()->index(hoverRow_, 0)).adjusted(0, 0, viewport()->width(), 0));
    QTableWidget::mouseMoveEvent(event);
}

void FileList::leaveEvent(QEvent* event) {
    setHoverRow(-1);
    QTableWidget::leaveEvent(event);
}

void FileList::setHoverRow(int row) {
    if (row == hoverRow_) return;
    hoverRow_ = row;
    viewport()->update();
}

void FileList::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard (the Menu key, Shift+F10) the menu is the current
    // row's, under that row: the row's actions are all reachable by keys.
    const bool fromKeys = event->reason() == QContextMenuEvent::Keyboard;
    const int row = fromKeys ? currentRow() : rowAt(event->pos().y());
    if (row < 0) return;  // only a row has a menu
    QPoint at = event->globalPos();
    if (fromKeys) at = viewport()->mapToGlobal(visualRect(model()->index(row, 0)).bottomLeft() + QPoint(20, 0));
    QMenu* menu = buildContextMenu(row, this);
    menu->exec(at);
    menu->deleteLater();
}

QString FileList::buttonName(RowButton button) {
    switch (button) {
    case RowButton::Remove: return "Remove from list";
    case RowButton::PdfIcon: return "Open PDF";
    case RowButton::OutputIcon: return "Open Word document";
    case RowButton::SearchIcon: return "Show Word document in folder";
    case RowButton::None: break;
    }
    return QString();
}

bool FileList::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        int row = -1;
        const QString name = buttonName(buttonAt(help->pos(), &row));
        if (!name.isEmpty()) {
            QToolTip::showText(help->globalPos(), name, viewport());
            return true;
        }
    }
    return QTableWidget::viewportEvent(event);
}

// Where the keyboard is: a ring around the current row (around the list
// when no row is current) while the list has the focus.
void FileList::paintEvent(QPaintEvent* event) {
    QTableWidget::paintEvent(event);
    if (!hasFocus()) return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(skin::kAccent, 2));
    const QRect cell = currentRow() >= 0 ? visualRect(model()->index(currentRow(), 0)) : QRect();
    const QRect ring = cell.isValid() ? QRect(0, cell.y(), viewport()->width(), cell.height()) : viewport()->rect();
    p.drawRoundedRect(QRectF(ring).adjusted(1, 1, -1, -1), 4, 4);
}

void FileList::focusInEvent(QFocusEvent* event) {
    QTableWidget::focusInEvent(event);
    viewport()->update();
}

void FileList::focusOutEvent(QFocusEvent* event) {
    QTableWidget::focusOutEvent(event);
    viewport()->update();
}

void FileList::redrawStatusImages() {
    for (int r = 0; r < rowCount(); ++r) {
        const QRect cell = visualRect(model()->index(r, 0));
        if (cell.isValid()) viewport()->update(RowGeometry::statusImage(QRect(0, cell.y(), viewport()->width(), cell.height())));
    }
}

}  // namespace lexaro
