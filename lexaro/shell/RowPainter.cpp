#include "RowPainter.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include "SkinListCtrl.h"
#include "SkinRowPictures.h"

namespace lexaro {

namespace {

const QColor kGreyText(128, 128, 128);
const QColor kSelectedRow(226, 240, 253);
const QColor kBarBorder(200, 200, 200);
const QColor kBarTrack(182, 225, 254);
const QColor kBarFill(153, 223, 152);

void DrawText(QPainter* p, const QRect& rect, const QString& text, const QColor& colour) {
    p->setPen(colour);
    const QString shown = p->fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    p->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace

CRowPainter::CRowPainter(CSkinListCtrl* list) : QStyledItemDelegate(list), list_(list) {}

QSize CRowPainter::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(RowGeometry::kRowHeight);
    return size;
}

QString CRowPainter::StatusImageName(const QString& status, int animationFrame) {
    const QString s = status.toLower();
    if (s.contains("success")) return "success";
    if (s.contains("init err") || s.contains("save err") || s.contains("skipped")) return "failure";
    if (s.contains("ready") || s.contains("cancel")) return "waiting";
    return QString::number(animationFrame % 7 + 1);
}

int CRowPainter::ProgressOf(const QString& indicator) {
    static const QRegularExpression percent("^(\\d+)%$");
    const auto match = percent.match(indicator.trimmed());
    if (!match.hasMatch()) return -1;
    const int n = match.captured(1).toInt();
    return n >= 1 && n <= 99 ? n : -1;
}

void CRowPainter::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect rowRect(0, option.rect.y(), list_->viewport()->width(), option.rect.height());
    p->save();
    p->setClipRect(option.rect);
    PaintRow(p, rowRect, index.row(), option.state & QStyle::State_Selected);
    p->restore();
}

void CRowPainter::PaintRow(QPainter* p, const QRect& row, int r, bool selected) const {
    p->fillRect(row, selected ? kSelectedRow : Qt::white);
    if (selected) DrawRowPicture(*p, row, "selected");
    p->setRenderHint(QPainter::Antialiasing);
    const int x = row.x();
    const int y = row.y();

    // Hover and down pictures only on the row under the pointer, down only
    // while the left button is held.
    const bool hovered = list_->hoverRow() == r;
    const QPoint pointer = list_->viewport()->mapFromGlobal(QCursor::pos());
    const bool held = QGuiApplication::mouseButtons() & Qt::LeftButton;
    auto state = [&](const QRect& rect, bool enabled) {
        if (!enabled) return PictureState::Disable;
        if (!hovered || !rect.contains(pointer)) return PictureState::Normal;
        return held ? PictureState::Down : PictureState::Hover;
    };

    if (hovered) DrawRowPicture(*p, RowGeometry::RemoveButton(row), "remove", state(RowGeometry::RemoveButton(row), true));
    DrawRowPicture(*p, RowGeometry::PdfIcon(row), "pdf", state(RowGeometry::PdfIcon(row), true));

    const int lineHeight = p->fontMetrics().height();
    DrawText(p, QRect(x + RowGeometry::kTextLeft, y + RowGeometry::kNameTop, RowGeometry::kNameMaxWidth, lineHeight),
             list_->Field(r, FileName), Qt::black);
    const QRect second(x + RowGeometry::kTextLeft, y + RowGeometry::kSecondLineTop, 120, lineHeight);
    DrawText(p, second, list_->Field(r, PageCount) + " Pages," + list_->Field(r, FileSize), kGreyText);

    const int progress = ProgressOf(list_->Field(r, Indicator));
    if (progress > 0) {
        const QRectF bar(x + RowGeometry::kBarFrom + 0.5, y + RowGeometry::kSecondLineTop + (lineHeight - 11) / 2 + 0.5,
                         RowGeometry::kBarTo - RowGeometry::kBarFrom, RowGeometry::kBarHeight);
        QPainterPath track;
        track.addRoundedRect(bar, 4, 4);
        p->fillPath(track, kBarTrack);
        QRectF filled = bar;
        filled.setWidth(bar.width() * progress / 100.0);
        p->save();
        p->setClipPath(track, Qt::IntersectClip);
        p->fillRect(filled, kBarFill);
        p->restore();
        p->setPen(kBarBorder);
        p->drawPath(track);
    }

    const QString status = list_->Field(r, Status);
    DrawRowImage(p, RowGeometry::StatusImage(row), StatusImageName(status, list_->animationFrame), true);
    if (progress <= 0)
        DrawText(p, QRect(x + RowGeometry::kRangeLeft + 4, y + RowGeometry::kSecondLineTop, 50, lineHeight),
                 list_->Field(r, PageRange), kGreyText);
    const QRect firstLine(0, y + RowGeometry::kNameTop, 0, lineHeight);
    DrawText(p, firstLine.adjusted(x + RowGeometry::kFormatLeft + 2, 0, x + RowGeometry::kFormatLeft + 34, 0),
             list_->Field(r, Format), kGreyText);
    DrawText(p, firstLine.adjusted(x + RowGeometry::kStatusLeft + 4, 0, x + RowGeometry::kStatusLeft + 78, 0), status,
             kGreyText);

    const QString format = list_->Field(r, Format).trimmed();
    const bool converted = !list_->Field(r, File_dst).isEmpty();
    if (format == "docx" || format == "txt" || format == "html" || format == "rtf")
        DrawRowPicture(*p, RowGeometry::OutputIcon(row), format, state(RowGeometry::OutputIcon(row), converted));
    DrawRowPicture(*p, RowGeometry::SearchIcon(row), "search", state(RowGeometry::SearchIcon(row), converted));
}

void DrawRowImage(QPainter* p, const QRect& rect, const QString& name, bool enabled) {
    DrawRowPicture(*p, rect, name, enabled ? PictureState::Normal : PictureState::Disable);
}

}  // namespace lexaro
