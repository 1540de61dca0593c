#pragma once

#include "Model/AppSection.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace Pellistrander {

class AppModel;
class RefreshScheduler;
class SidebarItem;
class SidebarScanCard;
class StyledButton;

// The left column of the main layout: the brand, one row per section with its counter, the scan card,
// the setup-assistant button and the footer. It keeps no state: it shows the model, refreshed once per
// event-loop turn after a change, and changes only the current section and the setup-assistant flag,
// besides starting a scan and probing Full Disk Access.
class SidebarView : public QWidget {
    Q_OBJECT
public:
    explicit SidebarView(AppModel &model, QWidget *parent = nullptr);

    // The counter of a section's row: plain decimal digits, or none for no counter.
    static std::optional<QString> badge(const AppModel &model, AppSection section);

    SidebarItem *item(AppSection section) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void openSetupAssistant();

    AppModel &m_model;
    RefreshScheduler *m_scheduler;
    std::vector<SidebarItem *> m_items;
    SidebarScanCard *m_scanCard;
    StyledButton *m_setupButton;
};

} // namespace Pellistrander
