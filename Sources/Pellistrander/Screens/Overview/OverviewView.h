#pragma once

#include "Model/AppSection.h"
#include "Screens/Overview/OverviewStatCard.h"

#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace Pellistrander {

class AppModel;
class Card;
class NoticeBanner;
class OverviewHero;
class PageHeader;
class PlainButton;
class RefreshScheduler;
class SectionPage;

// The start screen: the hero with its two buttons, the three counters, the warnings of the last scan
// of applications and leftovers, why cleaning is safe, and the three latest journal operations.
// Built afresh by the root view each time its section comes on screen; keeps no state of its own and
// reads and changes state only through the model. Its buttons switch the section, and the
// applications and leftovers buttons also start the first scan when none has finished or runs.
class OverviewView : public QWidget {
    Q_OBJECT
public:
    explicit OverviewView(AppModel &model, QWidget *parent = nullptr);

    // What the counters show for the model as it is now.
    static OverviewStatCard::Values applicationsValues(const AppModel &model);
    static OverviewStatCard::Values residuesValues(const AppModel &model);
    static OverviewStatCard::Values duplicatesValues(const AppModel &model);
    // "Не всё удалось прочитать: 3 замечания. Некоторые объекты могли не попасть в списки."
    static QString warningsText(qsizetype count);

    PageHeader *header() const { return m_header; }
    OverviewHero *hero() const { return m_hero; }
    OverviewStatCard *applicationsCard() const { return m_applicationsCard; }
    OverviewStatCard *residuesCard() const { return m_residuesCard; }
    OverviewStatCard *duplicatesCard() const { return m_duplicatesCard; }
    NoticeBanner *warningsBanner() const { return m_warnings; }
    Card *safetyCard() const { return m_safetyCard; }
    Card *recentJournalCard() const { return m_recentJournalCard; }
    SectionPage *page() const { return m_page; }

private:
    void refresh();
    void rebuildRecentRows();

    // Both rules copy the model first: switching the section may delete this screen.
    static void openWithFirstScan(AppModel &model, AppSection target);
    static void open(AppModel &model, AppSection target);

    Card *makeSafetyCard();
    Card *makeRecentJournalCard();

    AppModel &m_model;
    SectionPage *m_page;
    // Coalesces the model's notifications of one event-loop turn into one refresh.
    RefreshScheduler *m_refresh;
    PageHeader *m_header;
    OverviewHero *m_hero;
    OverviewStatCard *m_applicationsCard;
    OverviewStatCard *m_residuesCard;
    OverviewStatCard *m_duplicatesCard;
    NoticeBanner *m_warnings;
    Card *m_safetyCard;
    Card *m_recentJournalCard;
    QVBoxLayout *m_recentRows = nullptr;
    bool m_journalChanged = true;
};

} // namespace Pellistrander
