#include "Shell/RootView.h"

#include "Model/AppModel.h"
#include "Platform/PathBytes.h"
#include "Screens/Applications/ApplicationsView.h"
#include "Screens/Duplicates/DuplicatesView.h"
#include "Screens/Journal/JournalView.h"
#include "Screens/Kit/RefreshScheduler.h"
#include "Screens/Leftovers/ResiduesView.h"
#include "Screens/Onboarding/OnboardingView.h"
#include "Screens/Overview/OverviewView.h"
#include "Shell/SidebarView.h"
#include "Theme/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

namespace Pellistrander {

RootView::RootView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_scheduler(new RefreshScheduler(this, [this] { refresh(); }))
{
    setObjectName(QStringLiteral("RootView"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);

    for (auto signal : { &AppModel::hasCompletedOnboardingChanged, &AppModel::isOnboardingPresentedChanged,
             &AppModel::sectionChanged, &AppModel::alertChanged })
        connect(&m_model, signal, m_scheduler, &RefreshScheduler::schedule);
    // The first content is there before the window first shows.
    refresh();
}

RootView::~RootView()
{
    closeAlertBox();
}

QWidget *RootView::content() const
{
    return m_content;
}

SidebarView *RootView::sidebar() const
{
    return m_sidebar;
}

QMessageBox *RootView::alertBox() const
{
    return m_alertBox;
}

void RootView::refresh()
{
    const bool onboarding = !m_model.hasCompletedOnboarding() || m_model.isOnboardingPresented();
    if (!m_built || onboarding != m_showsOnboarding)
        buildLayout(onboarding);
    else if (!onboarding && m_model.section() != m_shownSection)
        showSection(m_model.section());
    syncAlert();
}

void RootView::retire(QWidget *widget)
{
    if (!widget)
        return;
    m_row->removeWidget(widget);
    widget->hide();
    // Later, not now: the change may have come from a button inside it.
    widget->deleteLater();
}

void RootView::buildLayout(bool onboarding)
{
    retire(m_sidebar);
    retire(m_content);
    m_sidebar = nullptr;
    m_content = nullptr;
    while (QLayoutItem *item = m_row->takeAt(0))
        delete item;

    m_built = true;
    m_showsOnboarding = onboarding;
    if (onboarding) {
        m_content = new OnboardingView(m_model, this);
        m_row->addWidget(m_content, 1);
        m_content->show();
    } else {
        auto *sidebar = new SidebarView(m_model, this);
        sidebar->setFixedWidth(kSidebarWidth);
        m_sidebar = sidebar;
        m_row->addWidget(sidebar);
        // The divider is painted by the root view into this gap.
        m_row->addSpacing(kDividerWidth);
        sidebar->show();
        showSection(m_model.section());
    }
    update();

    if (isVisible())
        contentAppeared();
    else
        m_appearancePending = true;
}

void RootView::showSection(AppSection section)
{
    retire(m_content);
    m_shownSection = section;
    QWidget *screen = makeScreen(section);
    screen->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_content = screen;
    m_row->addWidget(screen, 1);
    screen->show();
}

QWidget *RootView::makeScreen(AppSection section)
{
    switch (section) {
    case AppSection::overview:
        return new OverviewView(m_model, this);
    case AppSection::applications:
        return new ApplicationsView(m_model, this);
    case AppSection::residue:
        return new ResiduesView(m_model, this);
    case AppSection::duplicates:
        return new DuplicatesView(m_model, this);
    case AppSection::journal:
        return new JournalView(m_model, this);
    }
    return new OverviewView(m_model, this);
}

void RootView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appearancePending) {
        m_appearancePending = false;
        contentAppeared();
    }
    syncAlert();
}

void RootView::contentAppeared()
{
    // Only for the main layout: while onboarding shows, finishing it starts the scan instead.
    if (m_model.hasCompletedOnboarding() && !m_model.isOnboardingPresented())
        m_model.startInitialScanIfNeeded();
}

void RootView::syncAlert()
{
    const std::optional<AppAlert> &alert = m_model.alert();
    if (m_alertBox && (!alert || alert->id != m_alertID))
        closeAlertBox();
    // An alert waits until the window is on screen; a closed window shows none.
    if (!alert || m_alertBox || !isVisible())
        return;

    auto *box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("alertBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->setIcon(QMessageBox::NoIcon);
    box->setWindowTitle(CleanCore::PathBytes::displayText(alert->title));
    // The title heads the box as well, since many desktops hide the titles of modal dialogs. Both texts
    // are shown as the model set them, never read as markup; bytes of names that are not UTF-8 and
    // bidirectional controls as U+FFFD.
    box->setTextFormat(Qt::PlainText);
    box->setText(CleanCore::PathBytes::displayText(alert->title));
    box->setInformativeText(CleanCore::PathBytes::displayText(alert->message));
    if (auto *heading = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
    }
    if (auto *message = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        message->setTextFormat(Qt::PlainText);
    // Qt sizes the box by its title and lets the message wrap into a thin column; the platform's own
    // alerts are never narrower than this.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        grid->addItem(new QSpacerItem(kAlertMinimumWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    QPushButton *button = box->addButton(QStringLiteral("Понятно"), QMessageBox::AcceptRole);
    button->setObjectName(QStringLiteral("alertButton"));
    box->setDefaultButton(button);
    box->setEscapeButton(button);

    const QUuid id = alert->id;
    m_alertID = id;
    m_alertBox = box;
    connect(box, &QDialog::finished, this, [this, id] {
        m_alertBox = nullptr;
        // A newer alert set meanwhile stays for its own box.
        if (m_model.alert() && m_model.alert()->id == id)
            m_model.setAlert(std::nullopt);
    });
    box->show();
}

void RootView::closeAlertBox()
{
    if (!m_alertBox)
        return;
    QMessageBox *box = m_alertBox;
    m_alertBox = nullptr;
    // Closed without an answer: the model's alert is not this box's to clear any more.
    box->disconnect(this);
    box->close();
}

void RootView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::canvas().resolved(this));
    if (!m_showsOnboarding)
        painter.fillRect(QRect(kSidebarWidth, 0, kDividerWidth, height()), Theme::border().resolved(this));
}

} // namespace Pellistrander
