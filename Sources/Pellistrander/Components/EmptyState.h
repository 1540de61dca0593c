#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace Pellistrander {

class StyledButton;
class SymbolTile;
class ThemedLabel;

// The centred placeholder shown where a list would be: a symbol on a disc, a title, an
// explanation at most 460 points wide in centred lines and, only when both its title and callback
// are present, a primary button. Stretched to the container's width; no background of its own.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString &icon, const QString &title, const QString &message,
        const std::optional<QString> &actionTitle = std::nullopt, std::function<void()> action = {},
        QWidget *parent = nullptr);

    void setIcon(const QString &icon);
    QString title() const;
    void setTitle(const QString &title);
    QString message() const;
    void setMessage(const QString &message);
    void setAction(const std::optional<QString> &actionTitle, std::function<void()> action);

    // The action button, or nullptr while none is shown.
    StyledButton *actionButton() const;
    ThemedLabel *messageLabel() const { return m_message; }
    SymbolTile *disc() const { return m_disc; }

private:
    void refreshAction();

    std::optional<QString> m_actionTitle;
    std::function<void()> m_action;
    SymbolTile *m_disc;
    ThemedLabel *m_title;
    ThemedLabel *m_message;
    QWidget *m_buttonGap;
    StyledButton *m_button;
};

} // namespace Pellistrander
