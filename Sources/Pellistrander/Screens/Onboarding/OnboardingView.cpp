/*
 * Runs the setup as one view whose look follows from the step number and the model. The
 * constructor builds the widgets once, and refresh then writes titles, visibility and values into
 * them. Model signals reach refresh through the scheduler, while a step change calls it directly.
 * The buttons that change more than the step hand their work to the model, whose change signals
 * bring the results back. The step held during construction is provisional: the first show that is
 * not spontaneous picks the starting one.
 */
#include "Screens/Onboarding/OnboardingView.h"

#include "Components/DividerLine.h"
#include "Components/StyledButton.h"
#include "Components/ThemedLabel.h"
#include "Model/AppModel.h"
#include "Screens/Kit/RefreshScheduler.h"
#include "Screens/Onboarding/OnboardingAccessStep.h"
#include "Screens/Onboarding/OnboardingBrandPanel.h"
#include "Screens/Onboarding/OnboardingReadyStep.h"
#include "Screens/Onboarding/OnboardingStepIndicator.h"
#include "Screens/Onboarding/OnboardingWelcomeStep.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace Pellistrander {

namespace {

// The step column: at most 760 wide, centred by its row. A wider row must not measure its wrapping
// texts at a width the column never gets, or they would be cut.
class StepColumn : public QWidget {
public:
    using QWidget::QWidget;
    // Asked for the height at 1000, it answers for 760; asked at 600, it answers for 600.
    int heightForWidth(int width) const override
    {
        return QWidget::heightForWidth(std::min(width, maximumWidth()));
    }
};

// The scroll indicator floats over the steps instead of taking their width, so the step column keeps
// the panel's width less its margins whether or not the step needs scrolling.
class OverlayScrollBarStyle : public QProxyStyle {
public:
    // A transient scroll bar is one that Qt lays over the content, so the scroll area reserves no
    // width for it. Other hints go to the base style unchanged.
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ScrollBar_Transient)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

OnboardingView::OnboardingView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_scheduler(new RefreshScheduler(this, [this] { refresh(); }))
{
    setObjectName(QStringLiteral("OnboardingView"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new OnboardingBrandPanel);
    row->addWidget(makeRightPanel(), 1);

    // refresh reads the state behind these signals, so a value newly shown there needs its signal
    // here, or the view would keep showing the old one. The braced list also requires that the
    // signals share one pointer type, which means the same signature.
    for (auto signal : { &AppModel::hasCompletedOnboardingChanged, &AppModel::folderAccessRowsChanged,
             &AppModel::folderAccessCheckedAtChanged, &AppModel::isCheckingAccessChanged,
             &AppModel::fullDiskAccessGrantedChanged, &AppModel::appsScannedAtChanged })
        connect(&m_model, signal, m_scheduler, &RefreshScheduler::schedule);
    // Coming back from System Settings is how Full Disk Access gets switched on: look again then.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // A hidden view skips the query, because showEvent makes it when the view appears.
        if (state == Qt::ApplicationActive && isVisible())
            m_model.refreshFullDiskAccessStatus();
    });
    // The step label and some button titles are still empty at this point, so they are filled now
    // and not at the first model signal. The call writes to widgets that makeRightPanel creates
    // and must stay after it.
    refresh();
}

// Builds the header, the scrolling step area and the footer, and stores the widgets that refresh
// changes later. Most are created without a parent and get one when their layout is installed or
// the scroll area takes them; the returned panel gets its own from the constructor's row.
QWidget *OnboardingView::makeRightPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("onboardingRightPanel"));

    // Header.
    m_indicator = new OnboardingStepIndicator;
    m_indicator->setObjectName(QStringLiteral("onboardingStepIndicator"));
    m_stepLabel = new ThemedLabel(QString(), Typography::font(11.5, QFont::Medium), Theme::secondaryLabel());
    m_stepLabel->setObjectName(QStringLiteral("onboardingStepLabel"));
    m_leaveButton
        = new StyledButton(ButtonStyle::ghost, QString(), [this] { m_model.finishOnboarding(true); });
    m_leaveButton->setObjectName(QStringLiteral("onboardingLeaveButton"));
    auto *header = new QHBoxLayout;
    header->setContentsMargins(32, 24, 32, 8);
    header->setSpacing(10);
    header->addWidget(m_indicator, 0, Qt::AlignVCenter);
    header->addWidget(m_stepLabel, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(m_leaveButton, 0, Qt::AlignVCenter);

    // Step area.
    m_welcome = new OnboardingWelcomeStep;
    // The access step reaches the model only through these callbacks. Each captures this view,
    // which owns the step through the widget tree.
    OnboardingAccessStep::Actions actions;
    actions.checkFolders = [this] { m_model.startFolderAccessCheck(); };
    actions.openFilesAndFoldersPane
        = [this] { m_model.openPrivacyPane(QStringLiteral("Privacy_FilesAndFolders")); };
    actions.openFullDiskAccessPane = [this] { m_model.openPrivacyPane(QStringLiteral("Privacy_AllFiles")); };
    actions.refreshFullDiskAccess = [this] { m_model.refreshFullDiskAccessStatus(); };
    m_access = new OnboardingAccessStep(std::move(actions));
    m_ready = new OnboardingReadyStep;

    m_stepColumn = new StepColumn;
    m_stepColumn->setObjectName(QStringLiteral("onboardingStepColumn"));
    m_stepColumn->setMaximumWidth(kStepColumnMaxWidth);
    // Expanding lets the column grow up to its maximum: in a panel 700 wide it gets 700 - 32 - 32
    // = 636, and from 824 on it stays at 760.
    m_stepColumn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *stepStack = new QVBoxLayout(m_stepColumn);
    stepStack->setContentsMargins(0, 0, 0, 0);
    stepStack->setSpacing(0);
    // Only the current step is shown; hidden steps take no room.
    stepStack->addWidget(m_welcome);
    stepStack->addWidget(m_access);
    stepStack->addWidget(m_ready);
    // The stretch takes the spare height, so a short step stays at the top instead of being spread
    // over the area.
    stepStack->addStretch(1);

    auto *scrollContent = new QWidget;
    scrollContent->setObjectName(QStringLiteral("onboardingStepArea"));
    auto *contentRow = new QHBoxLayout(scrollContent);
    contentRow->setContentsMargins(32, 12, 32, 20);
    contentRow->setSpacing(0);
    // Without an alignment the row centres the column once it reaches its maximum width.
    contentRow->addWidget(m_stepColumn);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("onboardingScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content follows the viewport's width, so texts wrap to it and only the height can call
    // for scrolling. With the horizontal bar off, content that kept a width of its own could be
    // cut with no visible way to reach it.
    m_scroll->setWidgetResizable(true);
    // No stop of its own: Tab goes from control to control, and the area scrolls to each.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidget(scrollContent);
    auto *overlay = new OverlayScrollBarStyle;
    // setStyle does not take ownership, so the scroll area is made the parent and deletes the
    // style with itself.
    overlay->setParent(m_scroll);
    m_scroll->verticalScrollBar()->setStyle(overlay);
    // The canvas behind the whole view shows through.
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget switches this on for the widget it takes, so it has to be switched
    // off after that call, not where the widget is created.
    scrollContent->setAutoFillBackground(false);

    // Footer.
    m_backButton = new StyledButton(ButtonStyle::secondary, QStringLiteral("chevron.left"),
        QStringLiteral("Назад"), [this] { setStep(m_step - 1); });
    m_backButton->setObjectName(QStringLiteral("onboardingBackButton"));
    m_stepNote = new ThemedLabel(QStringLiteral("Доступы не запрашиваются на этом шаге"),
        Typography::font(11.5), Theme::secondaryLabel());
    m_stepNote->setObjectName(QStringLiteral("onboardingStepNote"));
    m_primaryButton
        = new StyledButton(ButtonStyle::primary, QString(), QString(), [this] { primaryClicked(); });
    m_primaryButton->setObjectName(QStringLiteral("onboardingPrimaryButton"));
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(32, 17, 32, 17);
    footer->setSpacing(10);
    footer->addWidget(m_backButton, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    footer->addWidget(m_stepNote, 0, Qt::AlignVCenter);
    footer->addWidget(m_primaryButton, 0, Qt::AlignVCenter);

    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    // Only the step area stretches, so the header and footer keep their height and place while a
    // long step scrolls between them.
    column->addWidget(m_scroll, 1);
    column->addWidget(new DividerLine);
    column->addLayout(footer);
    return panel;
}

void OnboardingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window brought back from the dock is no new appearance of the view; activation covers it.
    if (event->spontaneous())
        return;
    // Only the first such show chooses the step; a later one keeps the step the view is on.
    if (!m_didSetInitialStep) {
        // Opened again from the sidebar, the setup goes straight to the folder access.
        m_step = m_model.hasCompletedOnboarding() ? 1 : 0;
        m_didSetInitialStep = true;
        refresh();
    }
    // Asked again on each such show, since the access may have changed while the view was hidden.
    m_model.refreshFullDiskAccessStatus();
}

void OnboardingView::paintEvent(QPaintEvent *)
{
    // The step area fills no background of its own and relies on this fill.
    QPainter(this).fillRect(rect(), Theme::canvas().resolved(this));
}

// Makes no range check and relies on its callers: the back button is hidden at step 0, and the
// primary button stops adding at step 2.
void OnboardingView::setStep(int step)
{
    // Immediate, without animation.
    m_step = step;
    refresh();
}

void OnboardingView::primaryClicked()
{
    // Step 0 leads to 1 and 1 to 2; from there the click finishes the setup and leaves the step as
    // it is.
    if (m_step == 0 || m_step == 1)
        setStep(m_step + 1);
    else
        m_model.finishOnboarding(true);
}

QString OnboardingView::primaryButtonTitle() const
{
    if (m_step == 0)
        return QStringLiteral("Начать настройку");
    if (m_step == 1)
        return QStringLiteral("Продолжить");
    // The scan time decides only the wording; under either title the click ends in the same
    // finishOnboarding(true).
    return m_model.appsScannedAt() ? QStringLiteral("Вернуться к приложению")
                                   : QStringLiteral("Проверить Mac");
}

// Rewrites the view from m_step and the model without relying on what was shown before, so it can
// run any number of times once the panel exists.
void OnboardingView::refresh()
{
    const AppModel &model = m_model;

    // Header.
    m_indicator->setStep(m_step);
    // Steps count from 0 but are shown from 1, so step 0 reads "Шаг 1 из 3". The 3 is written out
    // here, while the indicator uses kStepCount: change them together.
    m_stepLabel->setText(QStringLiteral("Шаг ") + QString::number(m_step + 1) + QStringLiteral(" из 3"));
    m_leaveButton->setTitle(
        model.hasCompletedOnboarding() ? QStringLiteral("Закрыть") : QStringLiteral("Пропустить настройку"));

    // Step content.
    m_welcome->setVisible(m_step == 0);
    m_access->setVisible(m_step == 1);
    // Any value other than 0 and 1 counts as the last step, just as in the branches below, so
    // exactly one step is visible.
    m_ready->setVisible(m_step != 0 && m_step != 1);
    // Only the visible step receives values. A hidden one may hold old ones until setStep shows
    // it, because that call refreshes as well.
    if (m_step == 0) {
        m_welcome->setHasCompletedOnboarding(model.hasCompletedOnboarding());
    } else if (m_step == 1) {
        OnboardingAccessStep::Values values;
        values.rows = model.folderAccessRows();
        values.grantedFolderCount = model.grantedFolderCount();
        values.hasDeniedFolder = model.hasDeniedFolder();
        values.folderAccessCheckedAt = model.folderAccessCheckedAt();
        values.isCheckingAccess = model.isCheckingAccess();
        values.fullDiskAccessGranted = model.fullDiskAccessGranted();
        m_access->setValues(values);
    } else {
        OnboardingReadyStep::Values values;
        // Only the presence of a scan time matters here, not the time itself.
        values.hasScannedApps = model.appsScannedAt().has_value();
        values.grantedFolderCount = model.grantedFolderCount();
        values.folderCount = int(model.folderAccessRows().size());
        values.fullDiskAccessGranted = model.fullDiskAccessGranted();
        m_ready->setValues(values);
    }

    // Footer.
    m_backButton->setVisible(m_step > 0);
    m_stepNote->setVisible(m_step == 0);
    m_primaryButton->setTitle(primaryButtonTitle());
    m_primaryButton->setSymbol(m_step == 2 ? QStringLiteral("sparkles") : QStringLiteral("arrow.right"));
    // The check started on the access step must end before the setup moves on.
    const bool waitsForCheck = m_step == 1 && model.isCheckingAccess();
    // Only the primary button waits; going back and leaving stay possible during the check. When
    // the check ends, isCheckingAccessChanged brings the refresh that enables the button again.
    m_primaryButton->setEnabled(!waitsForCheck);
    m_primaryButton->setOpacity(waitsForCheck ? 0.45 : 1.0);
}

} // namespace Pellistrander
