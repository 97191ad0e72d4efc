#include "RenderManager.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>

#include "job/Paths.h"

namespace lexaro {

namespace {

QString normalised(QString path) {
    path.replace('\\', '/');
    while (path.startsWith('/')) path.remove(0, 1);
    return path;
}

QString twiceName(const QString& path) {
    const int dot = path.lastIndexOf('.');
    return dot < 0 ? path + "@2x" : path.left(dot) + "@2x" + path.mid(dot);
}

QImage readImage(const QString& file) {
    QImageReader reader(file);
    return reader.read();
}

}  // namespace

RenderManager& RenderManager::instance() {
    static RenderManager manager;
    return manager;
}

RenderManager::RenderManager() : root_(QString::fromStdString(AppFolder())) {
    defaultFont_.setPixelSize(12);
}

void RenderManager::setRoot(const QString& folder) {
    // Pictures already handed out stay valid: the cache is keyed by full path.
    root_ = folder.endsWith('/') ? folder : folder + '/';
}

QImage RenderManager::load(const QString& relativePath) const {
    const QString file = root_ + relativePath;
    const bool highDensity = qGuiApp && qGuiApp->devicePixelRatio() > 1.0;
    if (highDensity) {
        QImage twice = readImage(twiceName(file));
        if (!twice.isNull()) {
            twice.setDevicePixelRatio(2.0);
            return twice;
        }
    }
    return readImage(file);
}

SkinPicture* RenderManager::getImage(const QString& relativePath) {
    const QString relative = normalised(relativePath);
    const QString key = root_ + relative;
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        Entry entry;
        entry.image = std::make_unique<SkinPicture>(relative, load(relative));
        found = entries_.emplace(key, std::move(entry)).first;
    }
    ++found->second.references;
    return found->second.image.get();
}

void RenderManager::releaseImage(SkinPicture*& slot) {
    if (!slot) return;
    const SkinPicture* released = slot;
    slot = nullptr;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->second.image.get() != released) continue;
        if (--it->second.references <= 0) entries_.erase(it);
        return;
    }
}

QString picturePath(const QString& relativePath) {
    return RenderManager::instance().root() + normalised(relativePath);
}

}  // namespace lexaro
