/*
 * Checks how paths are split, joined and stripped of their extension purely as text: no file is
 * created, and the paths used need not exist. Splitting is tested for decoded text and for raw
 * bytes, which have to follow the same rules. The edge cases are the root, trailing slashes, and
 * dots that do not start an extension.
 */
#include "PathNames.h"

#include <gtest/gtest.h>

using namespace CleanCore;

TEST(PathNames, ComponentsOfDecodedPaths)
{
    struct Case {
        QString path, last, shown, parent;
    };
    // The cut is made at the last slash, so "/home/ann/Old//" has an empty last component and the
    // parent "/home/ann/Old/". shownName() skips the trailing slashes first and finds "Old". A
    // path without a slash gets "/" as its parent, as does the empty one.
    const Case cases[] = {
        { "/home/ann/file.txt", "file.txt", "file.txt", "/home/ann" },
        { "/file.txt", "file.txt", "file.txt", "/" },
        { "/", "", "/", "/" },
        // A message still names the folder; the plain component of such a path is empty.
        { "/home/ann/Old//", "", "Old", "/home/ann/Old/" },
        { "name", "name", "name", "/" },
        { "", "", "", "/" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(PathNames::lastComponent(c.path), c.last);
        EXPECT_EQ(PathNames::shownName(c.path), c.shown);
        EXPECT_EQ(PathNames::parentPath(c.path), c.parent);
    }
}

TEST(PathNames, BytePathsSplitAsTheirDecodedForm)
{
    // Bytes that are not UTF-8 stay as they are.
    const QByteArray path("/mnt/disk/.Trash-0/files/caf\xE9");
    EXPECT_EQ(PathNames::lastComponent(path), QByteArray("caf\xE9"));
    EXPECT_EQ(PathNames::parentPath(path), QByteArray("/mnt/disk/.Trash-0/files"));
    EXPECT_EQ(PathNames::parentPath(QByteArray("/mnt")), QByteArray("/"));
    EXPECT_EQ(PathNames::lastComponent(QByteArray("/mnt/disk/")), QByteArray());
}

TEST(PathNames, AChildHasOneSlashBeforeItsName)
{
    EXPECT_EQ(PathNames::childPath(QStringLiteral("/home/ann"), QStringLiteral("a")),
        QStringLiteral("/home/ann/a"));
    EXPECT_EQ(PathNames::childPath(QStringLiteral("/home/ann/"), QStringLiteral("a")),
        QStringLiteral("/home/ann/a"));
    // The root already ends in a slash, so none is added; otherwise the result would be "//a".
    EXPECT_EQ(PathNames::childPath(QStringLiteral("/"), QStringLiteral("a")), QStringLiteral("/a"));
    EXPECT_EQ(PathNames::childPath(QByteArray("/mnt"), QByteArray("caf\xE9")), QByteArray("/mnt/caf\xE9"));
    EXPECT_EQ(PathNames::childPath(QByteArray("/"), QByteArray("b")), QByteArray("/b"));
}

TEST(PathNames, ExtensionComesFromTheLastComponentOnly)
{
    struct Case {
        QString path, extension, withoutExtension;
    };
    // Only the last dot counts, and it needs text on both sides: ".plist" and "trailing." have no
    // extension and are returned whole. Upper and lower case are kept as written.
    const Case cases[] = {
        { "/Applications/Mail.app", "app", "Mail" },
        { "Mail.APP", "APP", "Mail" },
        { "archive.tar.gz", "gz", "archive.tar" },
        { "com.example.plist", "plist", "com.example" },
        // A dot in a folder name is not the file's extension.
        { "/home/ann/site.d/README", "", "README" },
        { ".plist", "", ".plist" },
        { "/Library/Preferences/.hidden", "", ".hidden" },
        { "trailing.", "", "trailing." },
        { "plain", "", "plain" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(PathNames::extension(c.path), c.extension);
        EXPECT_EQ(PathNames::deletingExtension(c.path), c.withoutExtension);
    }
}
