#include "SkinRowPictures.h"

#include <QPainter>

#include "RenderManager.h"

namespace lexaro {

namespace {

QString stateFile(PictureState state) {
    switch (state) {
    case PictureState::Normal: return "normal.png";
    case PictureState::Hover: return "hover.png";
    case PictureState::Down: return "down.png";
    case PictureState::Disable: return "disable.png";
    }
    return "normal.png";
}

}  // namespace

QString rowPicturePath(const QString& name, PictureState state) {
    if (name == "selected") return "Res/ListCtrl/bk/item_bg_selected.png";
    if (name == "remove" || name == "pdf") {
        // These two have no disabled look.
        if (state == PictureState::Disable) state = PictureState::Normal;
        return "Res/ListCtrl/" + name + "/" + stateFile(state);
    }
    if (name == "docx" || name == "docx-flow") return "Res/ListCtrl/doc/" + stateFile(state);
    if (name == "txt" || name == "html" || name == "rtf" || name == "search")
        return "Res/ListCtrl/" + name + "/" + stateFile(state);
    if (name == "waiting" || name == "success" || name == "failure" || name == "converting")
        return "Res/ListCtrl/status/" + name + ".png";
    bool number = false;
    const int frame = name.toInt(&number);
    if (number && frame >= 1 && frame <= 7) return "Res/ListCtrl/status/" + name + ".png";
    return QString();
}

void drawRowPicture(QPainter& painter, const QRect& rect, const QString& name, PictureState state) {
    const QString path = rowPicturePath(name, state);
    if (path.isEmpty()) return;
    RenderManager& cache = RenderManager::instance();
    SkinPicture* picture = cache.getImage(path);
    if (name == "selected") {
        picture->draw(painter, rect);
    } else {
        const QSize size = picture->size();
        const QPoint corner(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2);
        picture->draw(painter, corner);
    }
    cache.releaseImage(picture);
}

}  // namespace lexaro
