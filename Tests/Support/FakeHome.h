#pragma once

// Builds a throw-away home folder for scanner tests: folders, files, symbolic links and fake ".app"
// bundles whose Info.plist is a real XML or binary property list (PlistFixtures).

#include "PlistFixtures.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QVariantMap>

#include <sys/stat.h>

class FakeHome {
public:
    using PlistFormat = TestSupport::PlistFormat;

    FakeHome()
        : m_dir(QDir::tempPath() + "/tavio-home-XXXXXX")
    { }

    bool isValid() const { return m_dir.isValid(); }
    // The home folder itself, without a trailing "/".
    QString path() const { return m_dir.path(); }
    // A path below the home folder ("Library/Caches" gives HOME/Library/Caches).
    QString path(const QString &relative) const
    {
        return relative.isEmpty() ? path() : path() + "/" + relative;
    }

    QString makeFolder(const QString &relative) const
    {
        const QString full = path(relative);
        QDir().mkpath(full);
        return full;
    }

    QString writeFile(const QString &relative, const QByteArray &content = {}) const
    {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(content);
        return full;
    }

    // A property list from a map of texts, numbers, booleans, dates, data, lists and nested maps.
    QString writePlist(
        const QString &relative, const QVariantMap &values, PlistFormat format = PlistFormat::xml) const
    {
        return writeFile(relative, encodePlist(values, format));
    }

    // A bundle folder with Contents/Info.plist; an empty map still writes an (empty) dictionary.
    QString makeBundle(
        const QString &relative, const QVariantMap &info, PlistFormat format = PlistFormat::xml) const
    {
        const QString bundle = makeFolder(relative);
        writePlist(relative + "/Contents/Info.plist", info, format);
        return bundle;
    }

    // A bundle whose Info.plist holds the given bytes as they are (damaged or not a dictionary).
    QString makeBundleWithRawInfo(const QString &relative, const QByteArray &rawInfo) const
    {
        const QString bundle = makeFolder(relative);
        writeFile(relative + "/Contents/Info.plist", rawInfo);
        return bundle;
    }

    // A symbolic link at relative pointing at target (absolute or relative to the link's folder).
    QString makeSymlink(const QString &relative, const QString &target) const
    {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).path());
        QFile::link(target, full);
        return full;
    }

    // A FIFO at relative: a reader that opened it the ordinary way would wait for a writer for ever.
    QString makeFifo(const QString &relative) const
    {
        const QString full = path(relative);
        QDir().mkpath(QFileInfo(full).path());
        return ::mkfifo(QFile::encodeName(full).constData(), 0644) == 0 ? full : QString();
    }

    static QByteArray encodePlist(const QVariantMap &values, PlistFormat format)
    {
        return TestSupport::plistBytes(QVariant(values), format);
    }

private:
    QTemporaryDir m_dir;
};
