#pragma once

#include <QWidget>

namespace Pellistrander {

class ActivityIndicator;
class AppModel;
class StyledButton;
class SymbolView;
class ThemedLabel;

// The sidebar's card of the scan of applications and leftovers: its state (running with the model's
// stage text, never run, or the time and count of the last scan) and the button that starts it. It shows
// the model as refresh() finds it; the sidebar calls refresh() when the model changes.
class SidebarScanCard : public QWidget {
    Q_OBJECT
public:
    explicit SidebarScanCard(AppModel &model, QWidget *parent = nullptr);

    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppModel &m_model;
    ActivityIndicator *m_spinner;
    SymbolView *m_statusSymbol;
    ThemedLabel *m_status;
    QWidget *m_scannedLines;
    ThemedLabel *m_scannedAt;
    ThemedLabel *m_appCount;
    ThemedLabel *m_neverScanned;
    StyledButton *m_button;
};

} // namespace Pellistrander
