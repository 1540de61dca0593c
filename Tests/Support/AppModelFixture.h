#pragma once

// A throw-away world for AppModel tests: a fake home folder (HOME and the XDG folders point into it while
// the test runs), an isolated settings file, a clock the test sets, a System Settings opener that records
// what it was asked, and the real file manager behind a wrapper that can refuse, fail or hold calls.

#include "Desktop/SystemSettingsOpener.h"
#include "Model/AppModel.h"
#include "Model/SettingsFile.h"

#include <Platform/FileManager.h>
#include <QtPrinters.h>
#include <RawTree.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ModelTesting {

// The real file manager, with listings refused, moves to the Trash failed and calls held on request.
class ControlledFileManager : public CleanCore::FileManager {
public:
    ControlledFileManager()
        : m_real(CleanCore::FileManager::defaultManager())
    { }

    // Listing this folder fails with "permission denied".
    void denyListing(const QString &path)
    {
        const std::lock_guard lock(m_mutex);
        m_deniedListings.append(path);
    }
    // Moving this item to the Trash fails with an I/O error.
    void failTrash(const QString &path)
    {
        const std::lock_guard lock(m_mutex);
        m_failedTrash.append(path);
    }
    // Every walk started from now on throws this error (an engine fault, not a cancellation).
    void throwOnEnumeration(const QString &message)
    {
        const std::lock_guard lock(m_mutex);
        m_enumerationError = message;
    }
    // Listing this folder or moving this item to the Trash raises what `raise` throws (a fault nobody
    // planned for, such as an exhausted memory).
    void throwOn(const QString &path, std::function<void()> raise)
    {
        const std::lock_guard lock(m_mutex);
        m_throwers.insert_or_assign(path, std::move(raise));
    }
    // Listings, walks and moves to the Trash of paths at or below the prefix wait until release().
    void hold(const QString &prefix)
    {
        const std::lock_guard lock(m_mutex);
        m_holdPrefix = prefix;
    }
    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_holdPrefix.reset();
        }
        m_changed.notify_all();
    }
    // Whether some worker is waiting in a held call.
    bool isHolding() const
    {
        const std::lock_guard lock(m_mutex);
        return m_waiting > 0;
    }

    bool fileExists(const QString &path, bool *isDirectory) const override
    {
        return m_real->fileExists(path, isDirectory);
    }
    std::optional<CleanCore::ResourceValues> resourceValues(const QString &path) const override
    {
        return m_real->resourceValues(path);
    }

    CleanCore::FileResult<std::vector<CleanCore::FileEntry>> contentsOfDirectory(
        const QString &path, CleanCore::ListingOptions options) const override
    {
        waitIfHeld(path);
        throwIfAsked(path);
        {
            const std::lock_guard lock(m_mutex);
            if (m_deniedListings.contains(path))
                return CleanCore::FileError(EACCES, path);
        }
        return m_real->contentsOfDirectory(path, options);
    }

    std::unique_ptr<CleanCore::DirectoryEnumerator> enumerator(const QString &path,
        CleanCore::EnumerationOptions options, CleanCore::EnumerationErrorHandler errorHandler) const override
    {
        waitIfHeld(path);
        {
            const std::lock_guard lock(m_mutex);
            if (m_enumerationError)
                throw std::runtime_error(m_enumerationError->toStdString());
            if (m_deniedListings.contains(path))
                return nullptr;
        }
        return m_real->enumerator(path, options, std::move(errorHandler));
    }

    CleanCore::FileResult<QString> trashItem(
        const QString &path, const std::optional<CleanCore::FileIdentity> &expected) override
    {
        waitIfHeld(path);
        throwIfAsked(path);
        {
            const std::lock_guard lock(m_mutex);
            if (m_failedTrash.contains(path))
                return CleanCore::FileError(EIO, path);
        }
        return m_real->trashItem(path, expected);
    }

    CleanCore::FileResult<QString> trashEntry(int folder, const QByteArray &folderPath,
        const QByteArray &name, const CleanCore::FileIdentity &expected, const QString &path) override
    {
        waitIfHeld(path);
        throwIfAsked(path);
        {
            const std::lock_guard lock(m_mutex);
            if (m_failedTrash.contains(path))
                return CleanCore::FileError(EIO, path);
        }
        return m_real->trashEntry(folder, folderPath, name, expected, path);
    }

    CleanCore::FileResult<void> moveItem(const QString &from, const QString &to) override
    {
        return m_real->moveItem(from, to);
    }

    CleanCore::FileResult<void> createDirectory(const QString &path, bool withIntermediates) override
    {
        return m_real->createDirectory(path, withIntermediates);
    }

private:
    void throwIfAsked(const QString &path) const
    {
        std::function<void()> raise;
        {
            const std::lock_guard lock(m_mutex);
            if (const auto found = m_throwers.find(path); found != m_throwers.end())
                raise = found->second;
        }
        if (raise)
            raise();
    }

    void waitIfHeld(const QString &path) const
    {
        std::unique_lock lock(m_mutex);
        const auto held = [&] {
            return m_holdPrefix
                && (path == *m_holdPrefix || path.startsWith(*m_holdPrefix + QLatin1Char('/')));
        };
        if (!held())
            return;
        ++m_waiting;
        m_changed.wait(lock, [&] { return !held(); });
        --m_waiting;
    }

    std::shared_ptr<CleanCore::FileManager> m_real;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable int m_waiting = 0;
    QStringList m_deniedListings;
    QStringList m_failedTrash;
    std::optional<QString> m_enumerationError;
    std::map<QString, std::function<void()>> m_throwers;
    std::optional<QString> m_holdPrefix;
};

// Answers each open() at once with the next planned result (false once the plan runs out) and records
// the URLs.
class RecordingOpener : public Pellistrander::SystemSettingsOpener {
public:
    void open(const QUrl &url, std::function<void(bool)> done) override
    {
        opened.append(url.toString());
        bool result = false;
        if (!results.empty()) {
            result = results.front();
            results.erase(results.begin());
        }
        done(result);
    }

    std::vector<bool> results;
    QStringList opened;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QString &value)
        : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_previous = qgetenv(name);
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (m_previous)
            qputenv(m_name, *m_previous);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_previous;
};

inline bool waitFor(const std::function<bool()> &condition, int timeoutMs = 20000)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

class AppModelTest : public ::testing::Test {
protected:
    AppModelTest()
        : m_home(m_root.path() + QStringLiteral("/home"))
        , m_settingsPath(m_root.path() + QStringLiteral("/settings.json"))
        , m_envHome("HOME", m_home)
        , m_envData("XDG_DATA_HOME", m_home + QStringLiteral("/.local/share"))
        , m_envConfig("XDG_CONFIG_HOME", m_home + QStringLiteral("/.config"))
        , m_envCache("XDG_CACHE_HOME", m_home + QStringLiteral("/.cache"))
    {
        QDir().mkpath(m_home);
        m_now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
    }

    ~AppModelTest() override
    {
        // Workers read HOME and the fake home: let every one of them finish before the folders go.
        for (const auto &model : m_models) {
            if (model)
                waitUntilIdle(*model);
        }
        m_models.clear();
        waitFor([&] { return m_fileManager.use_count() == 1; });
        TestSupport::removeContentsRaw(QFile::encodeName(m_root.path()));
    }

    const QString &home() const { return m_home; }
    QString homePath(const QString &relative) const { return m_home + QLatin1Char('/') + relative; }

    Pellistrander::AppModelEnvironment environment()
    {
        Pellistrander::AppModelEnvironment environment;
        environment.homeDirectory = m_home;
        environment.settings = Pellistrander::SettingsFile::open(m_settingsPath);
        environment.fileManager = m_fileManager;
        environment.applicationRoots = QStringList { homePath(QStringLiteral("Applications")) };
        environment.now = [this] { return m_now; };
        environment.settingsOpener = m_opener;
        return environment;
    }

    Pellistrander::AppModel &makeModel() { return makeModel(environment()); }
    // The model, once the journal read of its creation has landed.
    Pellistrander::AppModel &makeModel(Pellistrander::AppModelEnvironment environment)
    {
        m_models.push_back(std::make_unique<Pellistrander::AppModel>(std::move(environment)));
        Pellistrander::AppModel &model = *m_models.back();
        EXPECT_TRUE(waitFor([&] { return !model.isReadingJournal(); }));
        return model;
    }
    // The model at once: the journal read of its creation lands on a later turn of the event loop.
    Pellistrander::AppModel &makeModelBeforeJournalRead()
    {
        m_models.push_back(std::make_unique<Pellistrander::AppModel>(environment()));
        return *m_models.back();
    }
    // Destroys the model made last, which stops and waits for its workers.
    void destroyLastModel() { m_models.pop_back(); }

    static void waitUntilIdle(Pellistrander::AppModel &model)
    {
        waitFor([&] {
            return !model.isScanningInstalled() && !model.isScanningDuplicates() && !model.isTrashing()
                && !model.isCheckingAccess() && !model.isReadingJournal();
        });
    }

    // Settings as another process would find them in the file.
    void writeSetting(const QString &key, const QVariant &value)
    {
        auto settings = Pellistrander::SettingsFile::open(m_settingsPath);
        settings->setValue(key, value);
        settings->sync();
    }
    QVariant readSetting(const QString &key) const
    {
        return Pellistrander::SettingsFile::open(m_settingsPath)->value(key);
    }
    bool hasSetting(const QString &key) const
    {
        return Pellistrander::SettingsFile::open(m_settingsPath)->contains(key);
    }

    QString makeFolder(const QString &relative) const
    {
        const QString path = homePath(relative);
        QDir().mkpath(path);
        return path;
    }
    QString writeFile(const QString &relative, const QByteArray &content) const
    {
        const QString path = homePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
        return path;
    }
    // An application bundle in ~/Applications with a real XML Info.plist.
    QString makeApp(
        const QString &name, const QString &bundleID, const QString &version = QStringLiteral("1.0"))
    {
        const QString relative = QStringLiteral("Applications/") + name + QStringLiteral(".app");
        const QByteArray plist = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                   "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                                                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                                   "<plist version=\"1.0\"><dict>\n")
            + "<key>CFBundleIdentifier</key><string>" + bundleID.toUtf8() + "</string>\n"
            + "<key>CFBundleName</key><string>" + name.toUtf8() + "</string>\n"
            + "<key>CFBundleShortVersionString</key><string>" + version.toUtf8() + "</string>\n"
            + "<key>CFBundleExecutable</key><string>" + name.toUtf8() + "</string>\n" + "</dict></plist>\n";
        writeFile(relative + QStringLiteral("/Contents/Info.plist"), plist);
        writeFile(relative + QStringLiteral("/Contents/MacOS/") + name, QByteArray(4096, 'x'));
        return homePath(relative);
    }

    static QByteArray readBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_root;
    QString m_home;
    QString m_settingsPath;
    ScopedEnv m_envHome;
    ScopedEnv m_envData;
    ScopedEnv m_envConfig;
    ScopedEnv m_envCache;
    QDateTime m_now;
    std::shared_ptr<ControlledFileManager> m_fileManager = std::make_shared<ControlledFileManager>();
    std::shared_ptr<RecordingOpener> m_opener = std::make_shared<RecordingOpener>();
    std::vector<std::unique_ptr<Pellistrander::AppModel>> m_models;
};

// The model's busy flags, for tests that run one case per flag.
enum class Busy { trashing, scanningInstalled, scanningDuplicates };

inline void PrintTo(Busy busy, std::ostream *out)
{
    switch (busy) {
    case Busy::trashing:
        *out << "trashing";
        break;
    case Busy::scanningInstalled:
        *out << "scanningInstalled";
        break;
    case Busy::scanningDuplicates:
        *out << "scanningDuplicates";
        break;
    }
}

inline void setBusy(Pellistrander::AppModel &model, Busy busy, bool value)
{
    switch (busy) {
    case Busy::trashing:
        model.setIsTrashing(value);
        break;
    case Busy::scanningInstalled:
        model.setIsScanningInstalled(value);
        break;
    case Busy::scanningDuplicates:
        model.setIsScanningDuplicates(value);
        break;
    }
}

} // namespace ModelTesting
