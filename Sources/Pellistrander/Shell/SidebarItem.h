#pragma once

#include "Components/PressableButton.h"
#include "Model/AppSection.h"

#include <QString>

#include <functional>
#include <optional>

namespace Pellistrander {

// One section row of the sidebar: the section's symbol and title and an optional counter, on a rounded
// highlight while it is the current section. No hover look. The whole row is clickable; a click, Space or
// Return calls the action once. Assistive tools see a page tab named by the title, selected while current,
// with the counter as its description.
class SidebarItem : public PressableButton {
    Q_OBJECT
public:
    SidebarItem(AppSection section, std::function<void()> action, QWidget *parent = nullptr);

    AppSection section() const { return m_section; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);
    // None: no counter.
    const std::optional<QString> &badge() const { return m_badge; }
    void setBadge(std::optional<QString> badge);

    QString title() const { return title(m_section); }
    static QString title(AppSection section);
    static QString symbol(AppSection section);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    qreal focusRingRadius() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;
    QSizeF badgeSize() const;

    AppSection m_section;
    bool m_isSelected = false;
    std::optional<QString> m_badge;
};

} // namespace Pellistrander
