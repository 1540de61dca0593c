#pragma once

// Helpers for the widget tests: the appearance switch, colour arithmetic, pixel checks and where
// screenshots go.

#include "Theme/Theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace TestSupport {

// Sets the application palette of one appearance and puts the previous palette back afterwards.
// Qt hands a new application palette to the widgets through posted events, delivered here at once.
class ScopedAppearance {
public:
    explicit ScopedAppearance(bool dark)
        : m_saved(QApplication::palette())
    {
        apply(Pellistrander::Theme::palette(dark));
    }
    ~ScopedAppearance() { apply(m_saved); }

    static void apply(const QPalette &palette)
    {
        QApplication::setPalette(palette);
        QCoreApplication::sendPostedEvents();
    }
    ScopedAppearance(const ScopedAppearance &) = delete;
    ScopedAppearance &operator=(const ScopedAppearance &) = delete;

private:
    QPalette m_saved;
};

// `top` drawn over the opaque `bottom`, as the painter composes them.
inline QColor over(const QColor &top, const QColor &bottom)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a),
        top.greenF() * a + bottom.greenF() * (1 - a), top.blueF() * a + bottom.blueF() * (1 - a));
}

inline QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// True when every channel differs by at most `tolerance` (0–255).
inline bool near(const QColor &a, const QColor &b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

inline QString describe(const QColor &c)
{
    return QStringLiteral("rgb(%1, %2, %3, a=%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The widget rendered at one device pixel per point, so pixel positions are point positions.
inline QImage render(QWidget *widget)
{
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    image.setDevicePixelRatio(1);
    return image;
}

inline QColor pixel(const QImage &image, QPoint at)
{
    return QColor::fromRgba(image.pixel(at));
}

// A plain background in the canvas colour, for rendering controls the way screens show them.
class Canvas : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Pellistrander::Theme::canvas().resolved(this));
    }
};

// Runs the posted events and layout requests until nested layouts have settled: a list that grows asks
// its column, which then asks the page, one event-loop pass per level.
inline void settleLayouts()
{
    for (int pass = 0; pass < 4; ++pass) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// Shows a widget and waits until the platform has exposed it.
inline bool showAndWait(QWidget *widget)
{
    widget->show();
    return QTest::qWaitForWindowExposed(widget);
}

// Where a test saves a screenshot named `name`; the folder is made when missing.
inline QString outputPath(const QString &name)
{
    const QString dir = QStringLiteral(TAVIO_TEST_OUTPUT_DIR);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// The ways a user toggles a check box or a switch: a click, Space, and the Toggle action an assistive
// tool sends through the accessibility interface.
struct ToggleWay {
    const char *name;
    std::function<void(QAbstractButton *)> toggle;
};

inline std::vector<ToggleWay> toggleWays()
{
    return {
        { "click",
            [](QAbstractButton *box) {
                QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
            } },
        { "Space",
            [](QAbstractButton *box) {
                box->setFocus(Qt::TabFocusReason);
                QTest::keyClick(box, Qt::Key_Space);
            } },
        { "Toggle action",
            [](QAbstractButton *box) {
                QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
                ASSERT_NE(accessible, nullptr);
                ASSERT_NE(accessible->actionInterface(), nullptr);
                ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(
                    QAccessibleActionInterface::toggleAction()));
                accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            } },
    };
}

} // namespace TestSupport
