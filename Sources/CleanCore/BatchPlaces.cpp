#include "BatchPlaces.h"

#include "PathNames.h"
#include "PathSafety.h"
#include "Platform/PathBytes.h"
#include "Platform/PosixFolders.h"

#include <cerrno>
#include <fcntl.h>

namespace CleanCore {

namespace {

// The part of `path` below `folder` by text, or none when the path does not lie below it.
std::optional<QString> relativeBelow(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (path.size() <= prefix.size() || !path.startsWith(prefix))
        return std::nullopt;
    return path.mid(prefix.size());
}

} // namespace

std::optional<FileIdentity> BatchPlaces::Entry::identityNow() const
{
    if (!folder.valid())
        return std::nullopt;
    return FileIdentity::at(folder.get(), name);
}

const UniqueFd &BatchPlaces::placeFolder(const QString &place, int *error)
{
    static const UniqueFd kNone;
    if (const auto found = m_places.constFind(place); found != m_places.cend())
        return **found;
    if (const auto failed = m_placeErrors.constFind(place); failed != m_placeErrors.cend()) {
        *error = *failed;
        return kNone;
    }
    const QByteArray encoded = PathBytes::encoded(place);
    UniqueFd fd(encoded.isEmpty() ? -1 : ::open(encoded.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        const int code = encoded.isEmpty() ? ENOENT : errno;
        m_placeErrors.insert(place, code);
        *error = code;
        return kNone;
    }
    return *m_places.insert(place, std::make_shared<UniqueFd>(std::move(fd))).value();
}

BatchPlaces::Entry BatchPlaces::reach(const QString &place, const QString &path)
{
    Entry entry;
    std::optional<QString> relative = relativeBelow(path, place);
    if (!relative) {
        const QString canonicalParent = PathSafety::canonical(PathNames::parentPath(path));
        const QString canonicalPlace = PathSafety::canonical(place);
        if (canonicalParent == canonicalPlace)
            relative = PathNames::lastComponent(path);
        else if (const std::optional<QString> below = relativeBelow(canonicalParent, canonicalPlace))
            relative = PathNames::childPath(*below, PathNames::lastComponent(path));
    }
    if (!relative) {
        entry.error = EXDEV;
        return entry;
    }
    const QByteArray encoded = PathBytes::encoded(*relative);
    entry.name = PathNames::lastComponent(encoded);
    const QByteArray folderPart = encoded.size() > entry.name.size()
        ? encoded.left(encoded.size() - entry.name.size() - 1)
        : QByteArray();
    int error = 0;
    const UniqueFd &placeFd = placeFolder(place, &error);
    if (!placeFd.valid()) {
        entry.error = error;
        return entry;
    }
    entry.folder.reset(
        PosixFolders::openBeneath(placeFd.get(), folderPart, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!entry.folder.valid()) {
        entry.error = errno;
        return entry;
    }
    entry.folderPath = PosixFolders::pathOf(entry.folder.get());
    entry.identity = FileIdentity::at(entry.folder.get(), entry.name);
    if (!entry.identity)
        entry.error = errno;
    return entry;
}

} // namespace CleanCore
