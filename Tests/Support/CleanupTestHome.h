#pragma once

// A fake home for cleanup tests: a temporary HOME with its own XDG_DATA_HOME (so the home Trash lies
// inside it), an "Applications" folder given to the service as its only application folder, a file
// manager that can fail on purpose, a fixed list of running applications and a fixed clock.

#include "CleanupService.h"
#include "FakeFileManager.h"
#include "FakeRunningApplications.h"
#include "JournalStore.h"
#include "PathNames.h"
#include "PathSafety.h"
#include "PlistFixtures.h"
#include "ScopedTrashHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace CleanCore::Testing {

inline QDateTime fixedClockTime()
{
    return QDateTime(QDate(2026, 12, 31), QTime(10, 15, 30), Qt::UTC);
}

inline bool writeFileAt(const QString &path, const QByteArray &content)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

inline QByteArray readFileAt(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// One rename(2), as another process would make it: it replaces an empty folder or a file at `to`.
inline bool renamePath(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Something is at the path itself (a broken link counts).
inline bool existsNoFollow(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

inline QStringList sortedNamesIn(const QString &folder)
{
    QStringList names
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The journal text with every UUID replaced by "UUID-n" (numbered by first appearance) and the home
// folder by "HOME", so that a file written with random identifiers can be compared byte for byte.
inline QString normalizedJournal(const QByteArray &bytes, const QString &home)
{
    static const QRegularExpression uuid(
        QStringLiteral("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
    QString text = QString::fromUtf8(bytes);
    QStringList seen;
    QString out;
    qsizetype last = 0;
    for (auto it = uuid.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        qsizetype index = seen.indexOf(match.captured());
        if (index < 0) {
            seen.append(match.captured());
            index = seen.size() - 1;
        }
        out += text.mid(last, match.capturedStart() - last) + QStringLiteral("UUID-%1").arg(index + 1);
        last = match.capturedEnd();
    }
    out += text.mid(last);
    return out.replace(home, QStringLiteral("HOME"));
}

// A report's failures as (path, message) pairs, to compare with one expected list.
using Failures = std::vector<std::pair<QString, QString>>;

inline Failures failuresOf(const TrashReport &report)
{
    Failures out;
    for (const TrashFailure &failure : report.failures())
        out.emplace_back(failure.path(), failure.message());
    return out;
}

class CleanupTestHome {
public:
    CleanupTestHome()
    {
        EXPECT_TRUE(m_home.isValid());
        QDir().mkpath(applications());
        m_journal = JournalStore::defaultStore(home());
    }

    QString home() const { return m_home.home(); }
    QString applications() const { return home() + QStringLiteral("/Applications"); }
    QString trash() const { return m_home.trashPath(); }
    QString trashFiles() const { return trash() + QStringLiteral("/files"); }
    QString trashInfo() const { return trash() + QStringLiteral("/info"); }
    QString libraryFolder(ResidueKind kind) const
    {
        return home() + QStringLiteral("/Library/") + relativeLibraryPath(kind);
    }
    QString journalFile() const { return m_journal->fileURL(); }

    // A bundle with a real Info.plist and one executable file; returns its path.
    QString makeApp(const QString &folder, const QString &bundleName, const QString &identifier,
        const QByteArray &executable = QByteArray(5000, 'x'))
    {
        const QString bundle = TestSupport::makeBundle(folder, bundleName,
            { { QStringLiteral("CFBundleIdentifier"), identifier },
                { QStringLiteral("CFBundleExecutable"), QStringLiteral("main") } });
        EXPECT_FALSE(bundle.isEmpty());
        EXPECT_TRUE(writeFileAt(bundle + QStringLiteral("/Contents/MacOS/main"), executable));
        return bundle;
    }

    static InstalledApp app(const QString &path, const QString &identifier, const QString &name = QString())
    {
        const QString shown = name.isEmpty() ? QFileInfo(path).completeBaseName() : name;
        return InstalledApp(shown, identifier, QStringLiteral("1.0"), path, 0, std::nullopt, std::nullopt,
            std::nullopt, false);
    }

    static ResidueItem residue(const QString &path, ResidueKind kind)
    {
        const QString name = PathNames::lastComponent(path);
        return ResidueItem(name, kind, path, 0, std::nullopt, ResidueConfidence::orphanIdentifier, name,
            std::nullopt, std::nullopt);
    }

    std::shared_ptr<FakeFileManager> files = std::make_shared<FakeFileManager>();
    std::shared_ptr<TestSupport::FakeRunningApplications> running
        = std::make_shared<TestSupport::FakeRunningApplications>();

    // A service on this home; the application folders are only "Applications" unless given.
    std::unique_ptr<CleanupService> service(std::optional<QStringList> roots = std::nullopt,
        std::shared_ptr<FileManager> fileManager = nullptr, std::shared_ptr<JournalStore> journal = nullptr)
    {
        return std::make_unique<CleanupService>(
            fileManager ? fileManager : files, home(), journal ? journal : m_journal,
            roots ? *roots : QStringList { applications() }, [] { return fixedClockTime(); }, running);
    }

    std::shared_ptr<JournalStore> journal() const { return m_journal; }

private:
    ScopedTrashHome m_home;
    std::shared_ptr<JournalStore> m_journal;
};

} // namespace CleanCore::Testing
