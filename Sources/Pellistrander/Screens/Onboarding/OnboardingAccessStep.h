#pragma once

#include "Model/FolderAccessRow.h"
#include "Theme/AdaptiveColor.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace Pellistrander {

class ActivityIndicator;
class NoticeBanner;
class OnboardingFolderLine;
class StyledButton;
class TagView;
class ThemedLabel;

// The second setup step: the access state of the protected personal folders with the button that
// checks them, and whether Full Disk Access is on, with the way to switch it on. It keeps no state:
// it shows the values it is given and hands every click to its actions.
class OnboardingAccessStep : public QWidget {
    Q_OBJECT
public:
    struct Values {
        std::vector<FolderAccessRow> rows;
        int grantedFolderCount = 0;
        bool hasDeniedFolder = false;
        std::optional<QDateTime> folderAccessCheckedAt;
        bool isCheckingAccess = false;
        bool fullDiskAccessGranted = false;
    };
    struct Actions {
        std::function<void()> checkFolders;
        std::function<void()> openFilesAndFoldersPane;
        std::function<void()> openFullDiskAccessPane;
        std::function<void()> refreshFullDiskAccess;
    };
    // The status badge of the personal folders.
    struct Badge {
        QString text;
        AdaptiveColor color;
        std::optional<QString> icon;
    };

    explicit OnboardingAccessStep(Actions actions, QWidget *parent = nullptr);

    void setValues(const Values &values);

    // The first rule that holds: everything granted, a refusal, never checked, else the count.
    static Badge folderBadge(const Values &values);
    static QString folderButtonTitle(const Values &values);

private:
    void syncLines(const std::vector<FolderAccessRow> &rows);

    Actions m_actions;
    TagView *m_folderBadge;
    QVBoxLayout *m_lineColumn;
    std::vector<OnboardingFolderLine *> m_lines;
    std::vector<QString> m_lineIDs;
    StyledButton *m_folderButton;
    ActivityIndicator *m_waitingIndicator;
    ThemedLabel *m_waitingText;
    NoticeBanner *m_deniedNotice;
    TagView *m_fullDiskAccessBadge;
};

} // namespace Pellistrander
