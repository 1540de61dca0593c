#include "Platform/RunningApplications.h"

#include "Platform/PathBytes.h"
#include "Platform/PropertyList.h"
#include "RegularFile.h"
#include "TextRules.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

namespace CleanCore {

namespace {

bool isProcessId(const char *name)
{
    if (!*name)
        return false;
    for (const char *c = name; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

// The target of /proc/PID/exe; empty when the process is gone, a kernel thread or not ours to read.
// An executable deleted while running reads as "PATH (deleted)": only the file name changes, so the
// bundle around it is still found.
QByteArray executableOf(const QByteArray &processDir)
{
    const QByteArray link = processDir + "/exe";
    QByteArray buffer(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlink(link.constData(), buffer.data(), size_t(buffer.size()));
        if (n < 0)
            return {};
        if (n < buffer.size()) {
            buffer.truncate(n);
            break;
        }
        if (buffer.size() > 1 << 20)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer;
}

// The real uid from /proc/PID/status, or -1 when it cannot be read.
qint64 realUidOf(const QByteArray &processDir)
{
    // Uid sits a few lines from the top; the file is small.
    const FileResult<QByteArray> content
        = RegularFile::read(PathBytes::decoded(processDir + "/status"), 65536);
    if (!content)
        return -1;
    for (const QByteArray &line : content.value().split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
        bool ok = false;
        const qint64 uid = fields.isEmpty() ? -1 : fields.first().toLongLong(&ok);
        return ok ? uid : -1;
    }
    return -1;
}

// The outermost folder named "*.app" among the executable's parent folders.
std::optional<QString> outermostBundle(const QString &executable)
{
    if (!executable.startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QStringList parts = executable.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += QLatin1Char('/') + parts[i];
        const QString name = TextRules::lowercased(parts[i]);
        if (name.size() > 4 && TextRules::hasSuffix(name, QStringLiteral(".app")))
            return path;
    }
    return std::nullopt;
}

std::optional<QString> bundleIdentifierOf(const QString &bundlePath)
{
    const std::optional<QVariantMap> info = PropertyList::readInfoPlist(bundlePath);
    if (!info)
        return std::nullopt;
    const std::optional<QString> identifier = PropertyList::text(*info, QStringLiteral("CFBundleIdentifier"));
    if (!identifier)
        return std::nullopt;
    const QString trimmed = TextRules::trimmed(*identifier);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

std::vector<RunningApplication> LinuxRunningApplications::runningApplications() const
{
    std::vector<RunningApplication> result;
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return result;
    const qint64 uid = qint64(::getuid());
    QSet<QString> seenBundles; // exact paths: canonically equivalent names are two bundles
    while (const dirent *entry = ::readdir(proc)) {
        if (!isProcessId(entry->d_name))
            continue;
        const QByteArray processDir = QByteArrayLiteral("/proc/") + entry->d_name;
        const QByteArray executable = executableOf(processDir);
        if (executable.isEmpty())
            continue;
        const std::optional<QString> bundle = outermostBundle(PathBytes::decoded(executable));
        if (!bundle)
            continue;
        const QString &key = *bundle;
        if (seenBundles.contains(key))
            continue;
        if (realUidOf(processDir) != uid)
            continue;
        seenBundles.insert(key);
        result.push_back({ *bundle, bundleIdentifierOf(*bundle) });
    }
    ::closedir(proc);
    return result;
}

} // namespace CleanCore
