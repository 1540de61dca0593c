#include "Shell/PellistranderApp.h"

#include "Components/ControlAccessibility.h"
#include "Shell/AccessibleApplication.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

namespace Pellistrander {

PellistranderApp::PellistranderApp(QApplication &application)
    : m_application(application)
{
    QApplication::setApplicationName(QStringLiteral("Tavio"));
    QApplication::setApplicationDisplayName(QStringLiteral("Тавио"));
    // Qt's own widgets (numbers, dates, the file dialog's texts) follow the program's Russian whatever
    // LANG says; the previous default comes back when the set-up goes.
    m_previousLocale = QLocale();
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    loadQtTranslation();
    Typography::install();
    ControlAccessibility::install();
    AccessibleApplication::install();
    applyAppearance();
    m_application.installEventFilter(this);
}

PellistranderApp::~PellistranderApp()
{
    QLocale::setDefault(m_previousLocale);
}

void PellistranderApp::loadQtTranslation()
{
    // Qt's own dialogs, menus and buttons speak Russian with the rest of the program; without the file
    // they stay English and nothing else changes.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    QCoreApplication::installTranslator(translator.get());
    m_qtTranslator = std::move(translator);
}

bool PellistranderApp::prefersDark(const QPalette &desktopPalette, const QByteArray &override)
{
    const QByteArray wanted = override.trimmed().toLower();
    if (wanted == "dark")
        return true;
    if (wanted == "light")
        return false;
    return Theme::isDark(desktopPalette);
}

void PellistranderApp::applyAppearance()
{
    m_appearanceScheduled = false;
    // A palette with no roles of its own resolves to the desktop's: that is how the desktop's palette is
    // read back once ours has replaced it.
    QApplication::setPalette(QPalette());
    m_dark = prefersDark(QApplication::palette(), qgetenv(kAppearanceVariable));
    QApplication::setPalette(Theme::palette(m_dark));
}

bool PellistranderApp::eventFilter(QObject *watched, QEvent *event)
{
    // The desktop tells every window; one new decision serves them all.
    if (event->type() == QEvent::ThemeChange && !m_appearanceScheduled) {
        m_appearanceScheduled = true;
        QTimer::singleShot(0, this, &PellistranderApp::applyAppearance);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Pellistrander
