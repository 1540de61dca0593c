/*
 * Chooses the font families of the interface and hands out cached fonts in its own point sizes.
 * families() loads the symbol font and settles the three family names on first use; the accessors
 * and font() read from that one result. The font database needs a running GUI application, so the
 * first call must come after its construction.
 */
#include "Theme/Typography.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QScreen>
#include <QtGlobal>

namespace Pellistrander {

namespace {

constexpr auto kSymbolFontFile
    = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

struct Families {
    QString system;
    QString rounded;
    QString symbols;
};

// Earlier names win. The match ignores case, and the wanted spelling is returned rather than the
// installed one.
QString firstAvailable(const QStringList &wanted, const QString &fallback)
{
    const QStringList known = QFontDatabase::families();
    for (const QString &name : wanted) {
        if (known.contains(name, Qt::CaseInsensitive))
            return name;
    }
    return fallback;
}

const Families &families()
{
    static const Families value = [] {
        Families f;
        QString symbols;
        if (QFile::exists(QString::fromLatin1(kSymbolFontFile))) {
            const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kSymbolFontFile));
            // A font that fails to load has the id -1, which yields an empty list, so a damaged
            // file ends like an absent one.
            const QStringList loaded = QFontDatabase::applicationFontFamilies(id);
            if (!loaded.isEmpty())
                symbols = loaded.first();
        }
        if (symbols.isEmpty())
            qWarning(
                "Pellistrander: the symbol font %s could not be loaded; symbols stay blank", kSymbolFontFile);
        f.symbols = symbols.isEmpty() ? QStringLiteral("Material Icons") : symbols;
        const QString fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        f.system = firstAvailable({ QStringLiteral("Inter") }, fallback);
        // Falls back to f.system, which therefore has to be set first.
        f.rounded = firstAvailable({ QStringLiteral("Comfortaa") }, f.system);
        return f;
    }();
    return value;
}

struct FontKey {
    int centipoints;
    int weight;
    int design;
    bool operator==(const FontKey &o) const
    {
        return centipoints == o.centipoints && weight == o.weight && design == o.design;
    }
};

size_t qHash(const FontKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.centipoints, key.weight, key.design);
}

} // namespace

qreal Typography::qtPointSize(qreal points)
{
    // Read once and then kept, so a later change of screen or DPI has no effect. At 96 DPI, 13
    // points become 13 * 72 / 96 = 9.75.
    static const qreal dpi = [] {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const qreal value = screen ? screen->logicalDotsPerInchY() : 96.0;
        return value > 0 ? value : 96.0;
    }();
    return points * 72.0 / dpi;
}

QFont Typography::font(qreal points, QFont::Weight weight, FontDesign design)
{
    static QHash<FontKey, QFont> cache;
    const FontKey key { qRound(points * 100), int(weight), int(design) };
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QFont f(design == FontDesign::rounded ? roundedFamily() : systemFamily());
    f.setPointSizeF(qtPointSize(points));
    f.setWeight(weight);
    f.setStyleStrategy(QFont::PreferAntialias);
    cache.insert(key, f);
    return f;
}

void Typography::install()
{
    // The fonts load once (families() caches them); the application font is set on every call, so a
    // second installation after someone changed it still takes effect.
    (void)families();
    // The cast gives null without an application or with one that has no widgets; the default font
    // is then left alone.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setFont(font(13));
}

QString Typography::systemFamily()
{
    return families().system;
}

QString Typography::roundedFamily()
{
    return families().rounded;
}

QString Typography::symbolFamily()
{
    return families().symbols;
}

} // namespace Pellistrander
