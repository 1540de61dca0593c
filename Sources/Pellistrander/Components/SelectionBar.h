#pragma once

#include <QWidget>

#include <functional>

namespace Pellistrander {

class StyledButton;
class ThemedLabel;

// The strip under a cleanup screen's list while its selection is not empty: a badge, the
// selection summary (at most two lines) and a primary button with a symbol. While `disabled` the
// button ignores clicks and is drawn at 45 % opacity; badge and summary keep their look.
class SelectionBar : public QWidget {
    Q_OBJECT
public:
    SelectionBar(const QString &summary, const QString &buttonTitle, const QString &buttonIcon, bool disabled,
        std::function<void()> action, QWidget *parent = nullptr);

    QString summary() const;
    void setSummary(const QString &summary);
    void setButtonTitle(const QString &title);
    void setButtonIcon(const QString &icon);
    bool isDisabled() const { return m_disabled; }
    void setDisabled(bool disabled);
    void setAction(std::function<void()> action) { m_action = std::move(action); }

    StyledButton *button() const { return m_button; }
    ThemedLabel *summaryLabel() const { return m_summary; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_disabled = false;
    std::function<void()> m_action;
    ThemedLabel *m_summary;
    StyledButton *m_button;
};

} // namespace Pellistrander
