/*
 * Derives a last-used date from the file times of a bundle's executable. The name from the
 * property list is checked before it joins the path, and a single lstat then supplies file type
 * and both times.
 */
#include "Platform/LastUsedDates.h"

#include "Platform/PathBytes.h"
#include "Platform/PropertyList.h"

#include <sys/stat.h>

namespace CleanCore {

namespace {

bool isLater(const timespec &a, const timespec &b)
{
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

} // namespace

std::optional<QDateTime> LinuxLastUsedDates::lastUsedDate(
    const QString &bundlePath, const QVariantMap &infoPlist) const
{
    const std::optional<QString> executable
        = PropertyList::text(infoPlist, QStringLiteral("CFBundleExecutable"));
    // A slash or ".." could lead the path out of Contents/MacOS.
    if (!executable || executable->isEmpty() || executable->contains(QLatin1Char('/'))
        || *executable == QLatin1String(".") || *executable == QLatin1String(".."))
        return std::nullopt;

    QString path = bundlePath;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += QStringLiteral("Contents/MacOS/") + *executable;
    struct stat status { };
    if (::lstat(PathBytes::encoded(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // Equal times yield no date either.
    if (!isLater(status.st_atim, status.st_mtim))
        return std::nullopt;
    // Nanoseconds are cut, not rounded: 5 s and 1999999 ns give 5001 ms.
    const qint64 msecs = qint64(status.st_atim.tv_sec) * 1000 + status.st_atim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

} // namespace CleanCore
