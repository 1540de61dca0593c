/*
 * Reaches items through open folder descriptors instead of full paths, so a later change to the
 * path text does not change what is reached. reach works out the item's path relative to its
 * place, obtains the place's descriptor from place(), opens the item's folder beneath it and reads
 * the identity of the name there. Failures are returned as errno values in the entry.
 */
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
    // An empty folder would otherwise become the prefix "/" and match every absolute path.
    if (folder.isEmpty())
        return std::nullopt;
    // The closing slash keeps the match to whole components: "/a/Apps" must not contain
    // "/a/AppsOld/x". A path equal to the folder gives nothing, as no name would remain.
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

const BatchPlaces::Place *BatchPlaces::place(const QString &path, int *error)
{
    if (const auto found = m_places.constFind(path); found != m_places.cend())
        return found->get();
    // A failure is remembered like a success, so a place that could not be opened stays out of
    // reach for this object's lifetime, even if it appears later.
    if (const auto failed = m_placeErrors.constFind(path); failed != m_placeErrors.cend()) {
        *error = *failed;
        return nullptr;
    }
    const QByteArray encoded = PathBytes::encoded(path);
    auto opened = std::make_shared<Place>();
    // O_PATH gives a handle for lookups without needing read permission on the folder. O_DIRECTORY
    // refuses anything else.
    opened->fd.reset(encoded.isEmpty() ? -1 : ::open(encoded.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (opened->fd.valid())
        opened->openedAt = PosixFolders::pathOf(opened->fd.get());
    if (opened->openedAt.isEmpty()) {
        // errno is used only when open itself failed; pathOf has not been called in that case and
        // cannot have overwritten it.
        const int code = encoded.isEmpty() ? ENOENT : opened->fd.valid() ? ENOENT : errno;
        m_placeErrors.insert(path, code);
        *error = code;
        return nullptr;
    }
    // The hash holds shared pointers, so the returned address stays valid when adding further
    // places makes the table grow.
    return m_places.insert(path, std::move(opened)).value().get();
}

BatchPlaces::Entry BatchPlaces::reach(const QString &place, const QString &path)
{
    Entry entry;
    std::optional<QString> relative = relativeBelow(path, place);
    if (!relative) {
        // Only the parent is resolved, so an item that is itself a link keeps its own name. With
        // the place "/home/u/Apps" linked to "/data/apps", the path "/data/apps/x/Foo" gives
        // "x/Foo".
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
    // Lengths are in encoded bytes, and the extra 1 drops the slash: "x/Foo" has 5 bytes and its
    // name 3, leaving "x". An item directly in the place leaves an empty part.
    const QByteArray folderPart = encoded.size() > entry.name.size()
        ? encoded.left(encoded.size() - entry.name.size() - 1)
        : QByteArray();
    int error = 0;
    const Place *opened = this->place(place, &error);
    if (!opened) {
        entry.error = error;
        return entry;
    }
    entry.folder.reset(
        PosixFolders::openBeneath(opened->fd.get(), folderPart, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!entry.folder.valid()) {
        entry.error = errno;
        return entry;
    }
    // Where the folder lay when the place was opened, and no other: a place renamed away since, with
    // whatever took its name, is no longer where the scan listed the item.
    entry.folderPath
        = folderPart.isEmpty() ? opened->openedAt : PathNames::childPath(opened->openedAt, folderPart);
    // Looked up through the descriptor just opened. If this fails, the folder remains open in the
    // entry, so identityNow can still ask again.
    entry.identity = FileIdentity::at(entry.folder.get(), entry.name);
    if (!entry.identity)
        entry.error = errno;
    return entry;
}

} // namespace CleanCore
