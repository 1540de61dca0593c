#pragma once

#include <QByteArray>
#include <QLocale>
#include <QObject>
#include <QPalette>

#include <memory>

class QApplication;
class QTranslator;

namespace Pellistrander {

// The application's set-up around QApplication: names, the Russian locale and Qt's Russian texts, fonts, the
// accessibility of the custom controls, and the palette in the desktop's appearance. Make one right after
// QApplication and keep it for the run.
//
// Qt has no light/dark hint here, so the appearance is read from the desktop's palette (dark when its
// window colour is darker than its text); TAVIO_APPEARANCE=dark or =light overrides it. When the desktop
// changes its theme the appearance is decided again, and every colour repaints in the new variant.
class PellistranderApp : public QObject {
    Q_OBJECT
public:
    explicit PellistranderApp(QApplication &application);
    ~PellistranderApp() override;

    static constexpr const char *kAppearanceVariable = "TAVIO_APPEARANCE";

    // Dark or light for a desktop palette and the override's value ("dark", "light"; else none).
    static bool prefersDark(const QPalette &desktopPalette, const QByteArray &override);
    bool isDark() const { return m_dark; }

    // Decides the appearance from the desktop's current palette and applies it.
    void applyAppearance();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Installs Qt's Russian texts (qtbase_ru.qm from Qt's translations folder) for as long as this lives.
    void loadQtTranslation();

    QApplication &m_application;
    bool m_dark = false;
    bool m_appearanceScheduled = false;
    std::unique_ptr<QTranslator> m_qtTranslator;
    QLocale m_previousLocale;
};

} // namespace Pellistrander
