#include "RowPainter.h"

#include <algorithm>

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include "FileList.h"
#include "SkinRowPictures.h"

namespace lexaro {

namespace {

const QColor kGreyText(128, 128, 128);
const QColor kSelectedRow(226, 240, 253);
const QColor kBarBorder(200, 200, 200);
const QColor kBarTrack(182, 225, 254);
const QColor kBarFill(153, 223, 152);

void drawText(QPainter* p, const QRect& rect, const QString& text, const QColor& colour) {
    p->setPen(colour);
    const QString shown = p->fontMetrics().elidedText(text, Qt::ElideRight, rect.width());
    p->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace

RowPainter::RowPainter(FileList* list) : QStyledItemDelegate(list), list_(list) {}

QSize RowPainter::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(RowGeometry::kRowHeight);
    return size;
}

QString RowPainter::statusImageName(const QString& status, int animationFrame) {
    const QString s = status.trimmed().toLower();
    if (s.startsWith("converted")) return "success";
    if (s.startsWith("failed") || s.startsWith("skipped")) return "failure";
    if (s.startsWith("converting") || s.startsWith("recognising")) return QString::number(animationFrame % 7 + 1);
    return "waiting";  // ready, cancelled
}

int RowPainter::progressOf(const QString& indicator) {
    static const QRegularExpression percent("^(\\d+)%$");
    const auto match = percent.match(indicator.trimmed());
    if (!match.hasMatch()) return -1;
    const int n = match.captured(1).toInt();
    return n >= 1 && n <= 99 ? n : -1;
}

void RowPainter::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect rowRect(0, option.rect.y(), list_->viewport()->width(), option.rect.height());
    p->save();
    p->setClipRect(option.rect);
    paintRow(p, rowRect, index.row(), option.state & QStyle::State_Selected);
    p->restore();
}

void RowPainter::paintRow(QPainter* p, const QRect& row, int r, bool selected) const {
    p->fillRect(row, selected ? kSelectedRow : Qt::white);
    if (selected) drawRowPicture(*p, row, "selected");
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

    if (hovered) drawRowPicture(*p, RowGeometry::removeButton(row), "remove", state(RowGeometry::removeButton(row), true));
    drawRowPicture(*p, RowGeometry::pdfIcon(row), "pdf", state(RowGeometry::pdfIcon(row), true));

    const int lineHeight = p->fontMetrics().height();
    drawText(p, QRect(x + RowGeometry::kTextLeft, y + RowGeometry::kNameTop, RowGeometry::nameWidth(row), lineHeight),
             list_->field(r, FileName), Qt::black);
    // In a narrow window the second line ends where the status column starts.
    const QRect second(x + RowGeometry::kTextLeft, y + RowGeometry::kSecondLineTop,
                       std::clamp(RowGeometry::nameWidth(row), 0, 126), lineHeight);
    drawText(p, second, pagesText(list_->field(r, PageCount)) + ", " + list_->field(r, FileSize), kGreyText);

    const int progress = progressOf(list_->field(r, Indicator));
    if (progress > 0) {
        const QRectF bar(x + RowGeometry::kBarFrom + 0.5, y + RowGeometry::kSecondLineTop + (lineHeight - 11) / 2 + 0.5,
                         RowGeometry::barTo(row) - RowGeometry::kBarFrom - x, RowGeometry::kBarHeight);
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

    const QString status = list_->field(r, Status);
    drawRowImage(p, RowGeometry::statusImage(row), statusImageName(status, list_->animationFrame), true);
    if (progress <= 0)
        drawText(p, QRect(RowGeometry::statusLeft(row), y + RowGeometry::kSecondLineTop, 140, lineHeight),
                 list_->field(r, PageRange), kGreyText);
    QRect statusRect = RowGeometry::statusText(row);
    statusRect.setHeight(lineHeight);
    drawText(p, statusRect, status, kGreyText);

    const QString format = list_->field(r, Format).trimmed();
    const bool converted = !list_->field(r, OutputFile).isEmpty();
    if (format == "docx" || format == "docx-flow" || format == "txt" || format == "html" || format == "rtf")
        drawRowPicture(*p, RowGeometry::outputIcon(row), format, state(RowGeometry::outputIcon(row), converted));
    drawRowPicture(*p, RowGeometry::searchIcon(row), "search", state(RowGeometry::searchIcon(row), converted));
}

void drawRowImage(QPainter* p, const QRect& rect, const QString& name, bool enabled) {
    drawRowPicture(*p, rect, name, enabled ? PictureState::Normal : PictureState::Disable);
}

}  // namespace lexaro
