#pragma once

#include <QCache>
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include <optional>

namespace Pellistrander {

// The icon of an application bundle, as the platform's workspace would give it: the image named by
// CFBundleIconFile in Contents/Resources (".icns" added when the name has no extension). From an .icns
// file the PNG images are read; any other image format Qt reads is taken as it is. Nothing when the bundle
// names no readable icon: the caller then draws the generic application icon.
//
// The window thread never reads a bundle: icon() answers from the cache, and on a miss starts a load on
// the icons' own worker and answers nothing; when the load lands, loaded() names the bundle, once, and
// the caller repaints. Results (found or not) are kept per bundle path, the bundle's modification time
// and pixel size, so a bundle replaced since is read again. Main thread only, except load().
class ApplicationIcons : public QObject {
    Q_OBJECT
public:
    static ApplicationIcons &shared();
    // Puts `icons` in place of the shared ones, nullptr back: a test gets an empty cache of its own and
    // no word of loads that earlier tests started. Views connect to shared() when they are made.
    static void replaceShared(ApplicationIcons *icons);

    ApplicationIcons();
    ~ApplicationIcons() override;

    // The cached icon, or nothing (not loaded yet, or none to show).
    std::optional<QImage> icon(
        const QString &bundlePath, const std::optional<QDateTime> &modified, int pixelSize);
    // Whether that icon is still being loaded (the caller shows a placeholder and waits for loaded()).
    bool isLoading(const QString &bundlePath, const std::optional<QDateTime> &modified, int pixelSize) const;

    // Reads the icon now, on the calling thread: what the worker does.
    static std::optional<QImage> load(const QString &bundlePath, int pixelSize);
    // The best image in an .icns file's data for `pixelSize` (the smallest at least that large, else the
    // largest); nothing when it holds no PNG image.
    static std::optional<QImage> imageFromIcns(const QByteArray &data, int pixelSize);

signals:
    void loaded(const QString &bundlePath);

private:
    struct CachedIcon {
        std::optional<QImage> image;
    };
    static QString keyOf(const QString &bundlePath, const std::optional<QDateTime> &modified, int pixelSize);

    QCache<QString, CachedIcon> m_cache;
    QSet<QString> m_loading;
    QThreadPool m_pool;
};

} // namespace Pellistrander
