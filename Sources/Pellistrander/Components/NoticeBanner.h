#pragma once

#include "Components/NoticeTone.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace Pellistrander {

class PlainButton;
class SymbolView;
class ThemedLabel;

// A tinted strip with the tone's symbol, a wrapping text and an optional text-only action at the
// top right. The action is shown only when both its title and its callback are present; a click
// calls the callback once. As wide as its container offers; no border, no shadow.
class NoticeBanner : public QWidget {
    Q_OBJECT
public:
    NoticeBanner(const QString &text, NoticeTone tone,
        const std::optional<QString> &actionTitle = std::nullopt, std::function<void()> action = {},
        QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    NoticeTone tone() const { return m_tone; }
    void setTone(NoticeTone tone);
    void setAction(const std::optional<QString> &actionTitle, std::function<void()> action);

    // The action button, or nullptr while the banner shows none.
    PlainButton *actionButton() const;
    ThemedLabel *textLabel() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshAction();

    NoticeTone m_tone;
    std::optional<QString> m_actionTitle;
    std::function<void()> m_action;
    SymbolView *m_symbol;
    ThemedLabel *m_text;
    PlainButton *m_button;
};

} // namespace Pellistrander
