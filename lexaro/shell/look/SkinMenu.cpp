#include "SkinMenu.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "RenderManager.h"
#include "SkinPalette.h"

namespace lexaro {

namespace {

constexpr int kItemHeight = 24;
constexpr int kSeparatorHeight = 3;
constexpr int kTextExtra = 37;
constexpr int kIconStrip = 30;
constexpr int kIconSize = 16;
constexpr int kMinimumWidth = 176;

const char* const kIdProperty = "lexaroCommandId";

// Draws the menu items from the skin pictures; everything else is left to
// the application's style.
class SkinMenuStyle : public QProxyStyle {
public:
    explicit SkinMenuStyle(const QString& folder) : folder_(folder) {
        left_ = Cache().getImage(folder_ + "menu_left_bg.png");
        right_ = Cache().getImage(folder_ + "menu_right_bg.png");
        selected_ = Cache().getImage(folder_ + "menu_selected.png");
        separator_ = Cache().getImage(folder_ + "menu_separtor.png");
    }
    ~SkinMenuStyle() override {
        Cache().releaseImage(left_);
        Cache().releaseImage(right_);
        Cache().releaseImage(selected_);
        Cache().releaseImage(separator_);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_MenuPanelWidth: return 1;
        case PM_MenuHMargin: return 0;
        case PM_MenuVMargin: return 4;
        case PM_SmallIconSize: return kIconSize;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type != CT_MenuItem) return QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (!item) return size;
        if (item->menuItemType == QStyleOptionMenuItem::Separator) return {kMinimumWidth, kSeparatorHeight};
        const int textWidth = item->fontMetrics.horizontalAdvance(item->text);
        return {qMax(kMinimumWidth, kIconStrip + textWidth + kTextExtra), kItemHeight};
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelMenu) {
            DrawBackground(painter, option->rect);
            return;
        }
        if (element == PE_FrameMenu) {
            painter->save();
            painter->setPen(skin::kBorder);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuEmptyArea) {
            DrawBackground(painter, option->rect);
            return;
        }
        if (element != CE_MenuItem) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (!item) return;
        DrawBackground(painter, item->rect);
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            const QRect line(item->rect.left() + kIconStrip, item->rect.top(),
                             item->rect.width() - kIconStrip - 8, item->rect.height());
            separator_->draw(*painter, line);
            return;
        }
        const bool enabled = item->state & State_Enabled;
        const bool highlighted = enabled && (item->state & State_Selected);
        if (highlighted) selected_->drawNineSlice(*painter, item->rect.adjusted(4, 0, -4, 0), 4);
        painter->save();
        if (!item->icon.isNull()) {
            const QRect iconRect(item->rect.left() + (kIconStrip - kIconSize) / 2 + 2,
                                 item->rect.top() + (item->rect.height() - kIconSize) / 2, kIconSize, kIconSize);
            item->icon.paint(painter, iconRect, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
        }
        const QRect textRect = item->rect.adjusted(kIconStrip + 8, 0, -8, 0);
        painter->setPen(!enabled ? QColor(170, 174, 180) : highlighted ? QColor(22, 68, 160) : QColor(34, 38, 46));
        painter->setFont(item->font);
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine | Qt::TextShowMnemonic,
                          item->text);
        painter->restore();
    }

private:
    static RenderManager& Cache() { return RenderManager::instance(); }

    void DrawBackground(QPainter* painter, const QRect& rect) const {
        painter->fillRect(rect, Qt::white);
        left_->draw(*painter, QRect(rect.left(), rect.top(), kIconStrip, rect.height()));
        right_->draw(*painter, QRect(rect.left() + kIconStrip, rect.top(), rect.width() - kIconStrip, rect.height()));
    }

    QString folder_;
    SkinPicture* left_ = nullptr;
    SkinPicture* right_ = nullptr;
    SkinPicture* selected_ = nullptr;
    SkinPicture* separator_ = nullptr;
};

QString withSlash(const QString& folder) {
    return folder.endsWith('/') ? folder : folder + '/';
}

QIcon iconFromPicture(const QString& path) {
    RenderManager& cache = RenderManager::instance();
    SkinPicture* picture = cache.getImage(path);
    QIcon icon;
    if (!picture->isNull()) icon.addPixmap(QPixmap::fromImage(picture->image()));
    cache.releaseImage(picture);
    return icon;
}

}  // namespace

SkinMenu::SkinMenu(const QString& skinFolder, QWidget* parent)
    : QMenu(parent), skinFolder_(withSlash(skinFolder)), style_(new SkinMenuStyle(skinFolder_)) {
    style_->setParent(this);
    setStyle(style_);
    setSeparatorsCollapsible(false);
}

SkinMenu::~SkinMenu() = default;

QAction* SkinMenu::appendItem(int id, const QString& text, const QString& iconPath) {
    QAction* action = addAction(iconFromPicture(iconPath), text);
    action->setProperty(kIdProperty, id);
    action->setData(id);
    action->setIconVisibleInMenu(true);
    return action;
}

QAction* SkinMenu::appendSeparator() {
    return addSeparator();
}

int SkinMenu::track(const QPoint& globalPos) {
    const QAction* chosen = exec(globalPos);
    return idOf(chosen);
}

int SkinMenu::idOf(const QAction* action) {
    if (!action) return 0;
    const QVariant id = action->property(kIdProperty);
    return id.isValid() ? id.toInt() : 0;
}

}  // namespace lexaro
