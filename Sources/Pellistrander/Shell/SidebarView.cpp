/*
 * Assembles the sidebar column and keeps it in step with the model. Control runs one way: a click
 * changes the model, the model signals, and the refresh that follows copies its state into the
 * rows, the scan card and the setup button. No click handler touches a widget directly. The
 * signals connected in the constructor therefore have to cover every model value that refresh()
 * and badge() read.
 */
#include "Shell/SidebarView.h"

#include "Components/StyledButton.h"
#include "Components/SymbolView.h"
#include "Components/ThemedLabel.h"
#include "Model/AppModel.h"
#include "Shell/SidebarBrand.h"
#include "Shell/SidebarItem.h"
#include "Shell/SidebarScanCard.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace Pellistrander {

namespace {

// A box around one child of the column, with the child's own padding.
QVBoxLayout *padded(QWidget *child, int left, int top, int right, int bottom)
{
    // The box has no parent yet; the addLayout() call that receives it takes ownership.
    auto *box = new QVBoxLayout;
    box->setContentsMargins(left, top, right, bottom);
    box->setSpacing(0);
    box->addWidget(child);
    return box;
}

// Hides zero: 0 gives no counter, 7 gives "7".
std::optional<QString> counter(std::size_t count)
{
    if (count == 0)
        return std::nullopt;
    return QString::number(count);
}

} // namespace

SidebarView::SidebarView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("SidebarView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addLayout(padded(new SidebarBrand(this), 18, 22, 18, 26));

    auto *list = new QVBoxLayout;
    list->setContentsMargins(11, 0, 11, 0);
    list->setSpacing(4);
    for (AppSection section : allAppSections()) {
        // The section is captured by value, because the loop variable is gone by the time the row
        // is clicked. The row belongs to the view as its child; m_items only points to it.
        auto *row = new SidebarItem(
            section, [this, section] { m_model.setSection(section); }, this);
        list->addWidget(row);
        // Kept in display order; refresh() and item() walk this list.
        m_items.push_back(row);
    }
    column->addLayout(list);

    // The only stretching item of the column: it pushes the card, the button and the footer to the
    // bottom and keeps at least 16 between them and the rows.
    column->addItem(new QSpacerItem(0, 16, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_scanCard = new SidebarScanCard(m_model, this);
    column->addLayout(padded(m_scanCard, 14, 0, 14, 12));

    m_setupButton = new StyledButton(
        ButtonStyle::ghost, QStringLiteral("lock.open"), QStringLiteral("Помощник настройки"),
        [this] { openSetupAssistant(); }, this);
    m_setupButton->setObjectName(QStringLiteral("sidebarSetupAssistantButton"));
    m_setupButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_setupButton->setLabelAlignment(Qt::AlignLeft);
    column->addLayout(padded(m_setupButton, 9, 0, 9, 8));

    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("sidebarFooter"));
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerRow->setSpacing(8);
    auto *shield
        = new SymbolView(QStringLiteral("lock.shield"), 11, Theme::accent(), QFont::DemiBold, footer);
    shield->setContentsMargins(0, 1, 0, 0);
    auto *note = new ThemedLabel(QStringLiteral("Всё работает локально.\nФайлы не покидают этот Mac."),
        Typography::font(10.5), Theme::secondaryLabel(), footer);
    note->setObjectName(QStringLiteral("sidebarFooterText"));
    note->setWrapping(true);
    footerRow->addWidget(shield, 0, Qt::AlignTop);
    footerRow->addWidget(note, 1, Qt::AlignTop);
    column->addLayout(padded(footer, 18, 0, 18, 18));

    // The list deduces one element type, so a signal with a different signature cannot be added
    // here and needs its own connect().
    for (auto signal :
        { &AppModel::sectionChanged, &AppModel::isTrashingChanged, &AppModel::isScanningInstalledChanged,
            &AppModel::installedScanStageChanged, &AppModel::appsScannedAtChanged, &AppModel::appsChanged,
            &AppModel::oldThresholdDaysChanged, &AppModel::residuesChanged,
            &AppModel::duplicatesScannedAtChanged, &AppModel::duplicateGroupsChanged,
            &AppModel::journalEntriesChanged, &AppModel::isJournalLoadedChanged })
        connect(&m_model, signal, this, &SidebarView::scheduleRefresh);
    // Called directly rather than scheduled, so the rows and the button are right before the view
    // is first shown.
    refresh();
}

// Works from the model alone, without a view, so it can be called on its own. Each section chooses
// what an absent counter means, so a new section needs a case of its own; a value without one
// falls through to no counter.
std::optional<QString> SidebarView::badge(const AppModel &model, AppSection section)
{
    switch (section) {
    case AppSection::overview:
        return std::nullopt;
    case AppSection::applications:
        return counter(model.oldApps().size());
    case AppSection::residue:
        return counter(model.linkedResidues().size());
    case AppSection::duplicates:
        // Unlike the others it shows "0": after a search, finding nothing is news.
        if (!model.duplicatesScannedAt())
            return std::nullopt;
        return QString::number(model.duplicateGroups().size());
    case AppSection::journal:
        // No counter would read as an empty journal while it is still being read.
        if (!model.isJournalLoaded() && model.journalEntries().empty())
            return QStringLiteral("…");
        // Also reached while loading if some entries are already there: with 3 of them the row
        // shows "3", not the ellipsis.
        return counter(model.journalEntries().size());
    }
    return std::nullopt;
}

// Returns null when no row has the section, so callers have to check. A linear search is enough
// for one row per section.
SidebarItem *SidebarView::item(AppSection section) const
{
    for (SidebarItem *row : m_items) {
        if (row->section() == section)
            return row;
    }
    return nullptr;
}

void SidebarView::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    // A zero timer fires once control is back in the event loop, after the code that is changing
    // the model has finished. Several signals in a row thus cost one refresh. With the view as
    // context, a call still pending when the view is destroyed is dropped.
    QTimer::singleShot(0, this, &SidebarView::refresh);
}

void SidebarView::refresh()
{
    // Cleared before the work, so a change signalled during the refresh schedules another one
    // instead of being lost.
    m_refreshScheduled = false;
    for (SidebarItem *row : m_items) {
        row->setSelected(row->section() == m_model.section());
        row->setBadge(badge(m_model, row->section()));
    }
    m_scanCard->refresh();
    // Not dimmed while disabled: it looks the same, it only refuses.
    m_setupButton->setEnabled(!m_model.isTrashing());
}

void SidebarView::openSetupAssistant()
{
    // Checked again although the button gets disabled: that happens only at the next refresh, and
    // a click can arrive between the start of trashing and then.
    if (m_model.isTrashing())
        return;
    // The access status is asked for before the assistant is presented, so it does not open on the
    // status of an earlier check.
    m_model.refreshFullDiskAccessStatus();
    m_model.setIsOnboardingPresented(true);
}

void SidebarView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::sidebar().resolved(this));
}

} // namespace Pellistrander
