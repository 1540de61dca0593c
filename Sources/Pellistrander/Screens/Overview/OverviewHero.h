#pragma once

#include <QPointer>
#include <QWidget>

namespace Pellistrander {

class OverviewHeroArt;
class OverviewHeroShadow;
class StyledButton;
class ThemedLabel;

// The overview's introduction: a gradient panel with two faint circles, the product's motto and
// promise, the two buttons and the art at the right. The panel is at least 310 points tall (the
// larger circle's frame), its content centred in it. Its shadow is a sibling widget, like a Card's.
class OverviewHero : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 22;
    static constexpr int kMinimumHeight = 310;

    explicit OverviewHero(QWidget *parent = nullptr);
    ~OverviewHero() override;

    ThemedLabel *mottoLabel() const { return m_motto; }
    ThemedLabel *promiseLabel() const { return m_promise; }
    StyledButton *primaryButton() const { return m_primary; }
    StyledButton *secondaryButton() const { return m_secondary; }
    OverviewHeroArt *art() const { return m_art; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void syncShadow();

    ThemedLabel *m_motto;
    ThemedLabel *m_promise;
    StyledButton *m_primary;
    StyledButton *m_secondary;
    OverviewHeroArt *m_art;
    QPointer<OverviewHeroShadow> m_shadow;
};

} // namespace Pellistrander
