#pragma once

#include <QWidget>

namespace Pellistrander {

class NoticeBanner;
class ThemedLabel;

// The last setup step: the state of folder access and Full Disk Access before the first scan.
// Read-only; the frame's primary button finishes the setup.
class OnboardingReadyStep : public QWidget {
    Q_OBJECT
public:
    struct Values {
        // An application scan has finished at least once.
        bool hasScannedApps = false;
        int grantedFolderCount = 0;
        int folderCount = 0;
        bool fullDiskAccessGranted = false;
    };

    explicit OnboardingReadyStep(QWidget *parent = nullptr);

    void setValues(const Values &values);

private:
    ThemedLabel *m_title;
    ThemedLabel *m_folderCount;
    ThemedLabel *m_fullDiskAccess;
    NoticeBanner *m_notice;
};

} // namespace Pellistrander
