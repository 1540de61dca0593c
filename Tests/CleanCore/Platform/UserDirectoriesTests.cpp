/*
 * Checks how the user's personal folders are worked out from the text of a user-dirs.dirs file.
 * locationIn gets the file's bytes, the home and a kind, so its table needs no disk. location
 * first has to find that file, through XDG_CONFIG_HOME or the home's .config, so its test builds a
 * temporary tree and sets the variable for one block at a time. In both, a line that gives no
 * usable folder leads to an English name under the home.
 */
#include "Platform/UserDirectories.h"

#include "CleanupTestHome.h"
#include "ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

using namespace CleanCore;
using Kind = UserDirectories::Kind;

namespace {

// As xdg-user-dirs-update writes it on a Russian desktop, with one folder turned off and one elsewhere.
const QByteArray kRussianDesktop = "# This file is written by xdg-user-dirs-update\n"
                                   "XDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n"
                                   "XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n"
                                   "XDG_TEMPLATES_DIR=\"$HOME/Шаблоны\"\n"
                                   "XDG_DOCUMENTS_DIR=\"$HOME/Документы/\"\n"
                                   "XDG_MUSIC_DIR=\"$HOME/\"\n"
                                   "XDG_PICTURES_DIR=\"/srv/photos\"\n"
                                   "  XDG_VIDEOS_DIR=\"$HOME/Видео\"\n"
                                   "XDG_VIDEOS_DIR=\"$HOME/Фильмы \\\"новые\\\"\"\n";

} // namespace

TEST(UserDirectories, FoldersComeFromTheDesktopsFileWithEnglishNamesAsTheFallback)
{
    const QString home = QStringLiteral("/home/user");
    struct Case {
        const char *name;
        QByteArray file;
        Kind kind;
        QString expected;
    };
    // Kind::videos falls back to Movies, not Videos. A byte that is not UTF-8 survives as a lone
    // low surrogate, 0xDC00 plus the byte, so 0xFF is expected as 0xDCFF.
    const Case cases[] = {
        { "named under home", kRussianDesktop, Kind::downloads, home + "/Загрузки" },
        { "blank in the name", kRussianDesktop, Kind::desktop, home + "/Рабочий стол" },
        { "trailing slash", kRussianDesktop, Kind::documents, home + "/Документы" },
        { "absolute", kRussianDesktop, Kind::pictures, "/srv/photos" },
        { "turned off as the home itself", kRussianDesktop, Kind::music, home + "/Music" },
        { "the later line wins, escapes undone", kRussianDesktop, Kind::videos, home + "/Фильмы \"новые\"" },
        { "no file", QByteArray(), Kind::downloads, home + "/Downloads" },
        { "no file: videos", QByteArray(), Kind::videos, home + "/Movies" },
        { "commented out", "# XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n", Kind::downloads, home + "/Downloads" },
        { "relative value is no path", "XDG_DOWNLOAD_DIR=\"Загрузки\"\n", Kind::downloads,
            home + "/Downloads" },
        { "another variable's prefix", "XDG_DOWNLOAD_DIRS=\"$HOME/x\"\n", Kind::downloads,
            home + "/Downloads" },
        { "bytes kept", "XDG_DOWNLOAD_DIR=\"$HOME/d\xFF\"\n", Kind::downloads, home + "/d" + QChar(0xDCFF) },
    };
    for (const Case &c : cases)
        EXPECT_EQ(UserDirectories::locationIn(c.file, home, c.kind), c.expected) << c.name;
}

TEST(UserDirectories, TheFileIsReadFromTheConfigFolder)
{
    QTemporaryDir root;
    const QString home = root.path() + QStringLiteral("/home");
    const QString config = root.path() + QStringLiteral("/config");
    ASSERT_TRUE(Testing::writeFileAt(config + QStringLiteral("/user-dirs.dirs"), kRussianDesktop));
    {
        const ScopedEnvironmentVariable variable("XDG_CONFIG_HOME", QFile::encodeName(config));
        EXPECT_EQ(UserDirectories::location(home, Kind::downloads), home + QStringLiteral("/Загрузки"));
    }
    {
        // Unset: the home's own .config; none there gives the English name.
        const ScopedEnvironmentVariable variable("XDG_CONFIG_HOME", QByteArray());
        // This check has to run before the next line creates .config/user-dirs.dirs, or it would
        // find the Russian name.
        EXPECT_EQ(UserDirectories::location(home, Kind::downloads), home + QStringLiteral("/Downloads"));
        ASSERT_TRUE(Testing::writeFileAt(home + QStringLiteral("/.config/user-dirs.dirs"), kRussianDesktop));
        EXPECT_EQ(UserDirectories::location(home, Kind::documents), home + QStringLiteral("/Документы"));
    }
    {
        // A FIFO in the file's place is no file, and reading it never waits for a writer.
        const QString fifoConfig = root.path() + QStringLiteral("/fifo");
        ASSERT_TRUE(QDir().mkpath(fifoConfig));
        // mkfifo does not create parent folders, hence the mkpath before it. A plain blocking open
        // for reading would hang here, as nothing ever opens the other end.
        ASSERT_EQ(
            ::mkfifo(QFile::encodeName(fifoConfig + QStringLiteral("/user-dirs.dirs")).constData(), 0600), 0);
        const ScopedEnvironmentVariable variable("XDG_CONFIG_HOME", QFile::encodeName(fifoConfig));
        // The home's .config file from the block above still exists and names Загрузки. Getting
        // Downloads shows that a set XDG_CONFIG_HOME is not followed by a second look in the home.
        EXPECT_EQ(UserDirectories::location(home, Kind::downloads), home + QStringLiteral("/Downloads"));
    }
}
