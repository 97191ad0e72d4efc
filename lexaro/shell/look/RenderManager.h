#pragma once

#include <QFont>
#include <QString>

#include <map>
#include <memory>

#include "CImageEx.h"

namespace lexaro {

// Process-wide cache of the interface pictures under the application folder.
// Pictures are addressed by their path relative to that folder, for example
// "Res/Status/Convert/normal.png". On a 2x screen a "name@2x.png" beside the
// picture is preferred.
class RenderManager {
public:
    static RenderManager& Instance();

    // Cached picture of the path, loaded on first use. Never null; a picture
    // that cannot be read comes back empty (IsNull) and draws nothing.
    CImageEx* GetImage(const QString& relativePath);
    // Drops the holder's reference and clears the slot.
    void ReleaseImage(CImageEx*& slot);

    const QFont& DefaultFont() const { return defaultFont_; }

    // Folder the relative paths are resolved against, ending with '/' (the
    // application folder unless set).
    const QString& Root() const { return root_; }
    void SetRoot(const QString& folder);

    int CachedCount() const { return static_cast<int>(entries_.size()); }

private:
    RenderManager();
    struct Entry {
        std::unique_ptr<CImageEx> image;
        int references = 0;
    };
    QImage Load(const QString& relativePath) const;

    QString root_;
    QFont defaultFont_;
    std::map<QString, Entry> entries_;
};

// Whole path of a picture below the application folder.
QString PicturePath(const QString& relativePath);

}  // namespace lexaro
