#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace Pellistrander {

// The icon of an application bundle, as the platform's workspace would give it: the image named by
// CFBundleIconFile in Contents/Resources (".icns" added when the name has no extension). From an .icns
// file the PNG images are read; any other image format Qt reads is taken as it is. Nothing when the bundle
// names no readable icon: the caller then draws the generic application icon.
//
// Results (found or not) are cached per bundle path and pixel size. Main thread only.
class ApplicationIcons {
public:
    ApplicationIcons() = delete;

    static std::optional<QImage> icon(const QString &bundlePath, int pixelSize);

    // The best image in an .icns file's data for `pixelSize` (the smallest at least that large, else the
    // largest); nothing when it holds no PNG image.
    static std::optional<QImage> imageFromIcns(const QByteArray &data, int pixelSize);

    static void clearCache();
};

} // namespace Pellistrander
