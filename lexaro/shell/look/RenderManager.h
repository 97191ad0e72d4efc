#pragma once

#include <QFont>
#include <QString>

#include <map>
#include <memory>

#include "SkinPicture.h"

namespace lexaro {

// Process-wide cache of the interface pictures under the application folder.
// Pictures are addressed by their path relative to that folder, for example
// "Res/Status/Convert/normal.png". On a 2x screen a "name@2x.png" beside the
// picture is preferred.
class RenderManager {
public:
    static RenderManager& instance();

    // Cached picture of the path, loaded on first use. Never null; a picture
    // that cannot be read comes back empty (IsNull) and draws nothing.
    SkinPicture* getImage(const QString& relativePath);
    // Drops the holder's reference and clears the slot.
    void releaseImage(SkinPicture*& slot);

    const QFont& defaultFont() const { return defaultFont_; }

    // Folder the relative paths are resolved against, ending with '/' (the
    // application folder unless set).
    const QString& root() const { return root_; }
    void setRoot(const QString& folder);

    int cachedCount() const { return static_cast<int>(entries_.size()); }

private:
    RenderManager();
    struct Entry {
        std::unique_ptr<SkinPicture> image;
        int references = 0;
    };
    QImage load(const QString& relativePath) const;

    QString root_;
    QFont defaultFont_;
    std::map<QString, Entry> entries_;
};

// Whole path of a picture below the application folder.
QString picturePath(const QString& relativePath);

}  // namespace lexaro
