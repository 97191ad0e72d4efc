#include "RowPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include "SkinListCtrl.h"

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
    p->setRenderHint(QPainter::Antialiasing);
    const int x = row.x();
    const int y = row.y();

    if (list_->hoverRow() == r) DrawRowImage(p, RowGeometry::RemoveButton(row), "remove", true);
    DrawRowImage(p, RowGeometry::PdfIcon(row), "pdf", true);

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
        DrawRowImage(p, RowGeometry::OutputIcon(row), format, converted);
    DrawRowImage(p, RowGeometry::SearchIcon(row), "search", converted);
}

void DrawRowImage(QPainter* p, const QRect& rect, const QString& name, bool enabled) {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect).adjusted(1, 1, -1, -1);
    const QColor grey(190, 190, 190);
    auto badge = [&](const QColor& colour, const QString& text) {
        p->setPen(Qt::NoPen);
        p->setBrush(enabled ? colour : grey);
        p->drawRoundedRect(r, 3, 3);
        p->setPen(Qt::white);
        QFont f = p->font();
        f.setBold(true);
        f.setPixelSize(std::max(7, int(r.height() / 2.6)));
        p->setFont(f);
        p->drawText(r, Qt::AlignCenter, text);
    };
    if (name == "pdf") {
        badge(QColor(214, 56, 48), "PDF");
    } else if (name == "docx" || name == "rtf") {
        badge(QColor(43, 87, 154), "W");
    } else if (name == "txt") {
        badge(QColor(110, 110, 110), "T");
    } else if (name == "html") {
        badge(QColor(228, 120, 30), "H");
    } else if (name == "search") {
        p->setPen(QPen(enabled ? QColor(90, 90, 90) : grey, 2));
        p->setBrush(Qt::NoBrush);
        const QRectF lens(r.x() + 1, r.y() + 1, r.width() * 0.6, r.height() * 0.6);
        p->drawEllipse(lens);
        p->drawLine(lens.bottomRight() - QPointF(1, 1), r.bottomRight());
    } else if (name == "remove") {
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(200, 200, 200));
        p->drawEllipse(r);
        p->setPen(QPen(Qt::white, 2));
        p->drawLine(r.topLeft() + QPointF(4, 4), r.bottomRight() - QPointF(4, 4));
        p->drawLine(r.topRight() + QPointF(-4, 4), r.bottomLeft() + QPointF(4, -4));
    } else if (name == "success") {
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(76, 175, 80));
        p->drawEllipse(r);
        p->setPen(QPen(Qt::white, 2));
        p->drawPolyline(QPolygonF{QPointF(r.left() + r.width() * 0.25, r.center().y()),
                                  QPointF(r.left() + r.width() * 0.45, r.bottom() - r.height() * 0.28),
                                  QPointF(r.right() - r.width() * 0.22, r.top() + r.height() * 0.3)});
    } else if (name == "failure") {
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(229, 57, 53));
        p->drawEllipse(r);
        p->setPen(QPen(Qt::white, 2));
        p->drawLine(r.topLeft() + QPointF(5, 5), r.bottomRight() - QPointF(5, 5));
        p->drawLine(r.topRight() + QPointF(-5, 5), r.bottomLeft() + QPointF(5, -5));
    } else if (name == "waiting") {
        p->setPen(QPen(QColor(160, 160, 160), 2));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(r.adjusted(1, 1, -1, -1));
        p->drawLine(r.center(), QPointF(r.center().x(), r.top() + 4));
        p->drawLine(r.center(), QPointF(r.right() - 5, r.center().y()));
    } else {
        // Animation frames "1".."7": an arc that turns a seventh each frame.
        const int frame = name.toInt();
        p->setPen(QPen(QColor(33, 150, 243), 2.5));
        p->setBrush(Qt::NoBrush);
        p->drawArc(r.adjusted(2, 2, -2, -2), -frame * 16 * 360 / 7, 16 * 250);
    }
    p->restore();
}

}  // namespace lexaro
