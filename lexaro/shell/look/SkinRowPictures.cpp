#include "SkinRowPictures.h"

#include <QPainter>

#include "RenderManager.h"

namespace lexaro {

namespace {

QString StateFile(PictureState state) {
    switch (state) {
    case PictureState::Normal: return "normal.png";
    case PictureState::Hover: return "hover.png";
    case PictureState::Down: return "down.png";
    case PictureState::Disable: return "disable.png";
    }
    return "normal.png";
}

}  // namespace

QString RowPicturePath(const QString& name, PictureState state) {
    if (name == "selected") return "Res/ListCtrl/bk/item_bg_selected.png";
    if (name == "remove" || name == "pdf") {
        // These two have no disabled look.
        if (state == PictureState::Disable) state = PictureState::Normal;
        return "Res/ListCtrl/" + name + "/" + StateFile(state);
    }
    if (name == "docx") return "Res/ListCtrl/doc/" + StateFile(state);
    if (name == "txt" || name == "html" || name == "rtf" || name == "search")
        return "Res/ListCtrl/" + name + "/" + StateFile(state);
    if (name == "waiting" || name == "success" || name == "failure" || name == "converting")
        return "Res/ListCtrl/status/" + name + ".png";
    bool number = false;
    const int frame = name.toInt(&number);
    if (number && frame >= 1 && frame <= 7) return "Res/ListCtrl/status/" + name + ".png";
    return QString();
}

void DrawRowPicture(QPainter& painter, const QRect& rect, const QString& name, PictureState state) {
    const QString path = RowPicturePath(name, state);
    if (path.isEmpty()) return;
    RenderManager& cache = RenderManager::Instance();
    CImageEx* picture = cache.GetImage(path);
    if (name == "selected") {
        picture->Draw(painter, rect);
    } else {
        const QSize size = picture->Size();
        const QPoint corner(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2);
        picture->Draw(painter, corner);
    }
    cache.ReleaseImage(picture);
}

}  // namespace lexaro
