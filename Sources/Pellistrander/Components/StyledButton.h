#pragma once

#include "Components/ButtonStyle.h"
#include "Components/PressableButton.h"

#include <functional>
#include <optional>

class QVariantAnimation;

namespace Pellistrander {

// A button in one of the four styles: an optional symbol and a title, padded, on its rounded
// shape. It is as large as its padded label (a caller that wants it wider gives it a minimum width
// or an expanding size policy; the label stays centred). Pressing eases fill, opacity and scale to
// the pressed look over 0.12 s and back. A click, Space or Return calls `action` once; a disabled
// button ignores all three. Its accessible role is a push button named by its title.
class StyledButton : public PressableButton {
    Q_OBJECT
public:
    StyledButton(ButtonStyle style, const QString &title, std::function<void()> action = {},
        QWidget *parent = nullptr);
    StyledButton(ButtonStyle style, const QString &symbol, const QString &title, std::function<void()> action,
        QWidget *parent = nullptr);
    ~StyledButton() override;

    ButtonStyle buttonStyle() const { return m_style; }
    void setButtonStyle(ButtonStyle style);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    // The symbol after the title instead of before it, at its own size and weight and `spacing` points
    // from the title (a small bold chevron after "Состав"). Without this the symbol leads, at the
    // label's font size and weight, 5 points from the title.
    void setTrailingSymbol(const QString &symbol, qreal points, QFont::Weight weight, qreal spacing);
    using PressableButton::setAction;

    // A font of the label's own in place of the style's (points <= 0: the style's font again).
    void setLabelFont(qreal points, QFont::Weight weight);
    // Where the label sits in a button made wider than its label: Qt::AlignHCenter (the default) or
    // Qt::AlignLeft, which keeps it at the style's left padding.
    void setLabelAlignment(Qt::Alignment alignment);

    // The screen's own dimming of the whole button (1: none), e.g. 0.45 while an action may not start.
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);

    // 0 when released, 1 when fully pressed; between while the look glides from one to the other.
    qreal pressAmount() const { return m_pressAmount; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    qreal focusRingRadius() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void animatePress(bool down);
    qreal labelPoints() const;
    QFont::Weight labelWeight() const;
    qreal symbolPoints() const;

    ButtonStyle m_style;
    QString m_symbol;
    QString m_title;
    bool m_symbolTrails = false;
    qreal m_symbolPoints = 0; // 0: the label's font size
    std::optional<QFont::Weight> m_symbolWeight; // absent: the label's font weight
    std::optional<qreal> m_symbolSpacing; // absent: kSymbolSpacing
    qreal m_opacity = 1.0;
    qreal m_labelPoints = 0;
    QFont::Weight m_labelWeight = QFont::Normal;
    Qt::Alignment m_labelAlignment = Qt::AlignHCenter;
    qreal m_pressAmount = 0.0;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace Pellistrander
