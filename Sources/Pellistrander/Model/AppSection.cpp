#include "Model/AppSection.h"

#include "Model/AppModel.h"

#include <algorithm>
#include <cstddef>

namespace Pellistrander {

namespace {

std::optional<QString> unlessZero(std::size_t count)
{
    if (count == 0)
        return std::nullopt;
    return QString::number(count);
}

std::vector<AppSectionRow> makeRows()
{
    std::vector<AppSectionRow> rows {
        { AppSection::overview, QStringLiteral("overview"), QStringLiteral("Обзор"),
            QStringLiteral("square.grid.2x2"), nullptr, {} },
        // Running applications count too, although they cannot be ticked.
        { AppSection::applications, QStringLiteral("applications"), QStringLiteral("Приложения"),
            QStringLiteral("square.stack.3d.up"),
            [](const AppModel &model) { return unlessZero(model.oldApps().size()); },
            { &AppModel::appsChanged, &AppModel::oldThresholdDaysChanged } },
        // Possible leftovers of removed applications are not counted.
        { AppSection::residue, QStringLiteral("residue"), QStringLiteral("Остатки"),
            QStringLiteral("archivebox"),
            [](const AppModel &model) { return unlessZero(model.linkedResidues().size()); },
            { &AppModel::residuesChanged } },
        // Unlike the others it shows "0": after a search, finding nothing is news.
        { AppSection::duplicates, QStringLiteral("duplicates"), QStringLiteral("Дубликаты"),
            QStringLiteral("doc.on.doc"),
            [](const AppModel &model) -> std::optional<QString> {
                if (!model.duplicatesScannedAt())
                    return std::nullopt;
                return QString::number(model.duplicateGroups().size());
            },
            { &AppModel::duplicatesScannedAtChanged, &AppModel::duplicateGroupsChanged } },
        { AppSection::journal, QStringLiteral("journal"), QStringLiteral("Журнал"),
            QStringLiteral("clock.arrow.circlepath"),
            [](const AppModel &model) -> std::optional<QString> {
                // No counter would read as an empty journal while it is still being read.
                if (!model.isJournalLoaded() && model.journalEntries().empty())
                    return QStringLiteral("…");
                return unlessZero(model.journalEntries().size());
            },
            { &AppModel::journalEntriesChanged, &AppModel::isJournalLoadedChanged } },
    };
    return rows;
}

} // namespace

const std::vector<AppSectionRow> &appSectionRows()
{
    static const std::vector<AppSectionRow> rows = makeRows();
    return rows;
}

const AppSectionRow &appSectionRow(AppSection section)
{
    const std::vector<AppSectionRow> &rows = appSectionRows();
    const auto found = std::find_if(
        rows.begin(), rows.end(), [section](const AppSectionRow &row) { return row.section == section; });
    // Every section has its row; a missing one is a fault of the table, not of the caller.
    Q_ASSERT(found != rows.end());
    return found != rows.end() ? *found : rows.front();
}

const std::vector<AppSection> &allAppSections()
{
    static const std::vector<AppSection> sections = [] {
        std::vector<AppSection> all;
        for (const AppSectionRow &row : appSectionRows())
            all.push_back(row.section);
        return all;
    }();
    return sections;
}

QString toText(AppSection section)
{
    return appSectionRow(section).text;
}

std::optional<AppSection> appSectionFromText(const QString &text)
{
    for (const AppSectionRow &row : appSectionRows()) {
        if (row.text == text)
            return row.section;
    }
    return std::nullopt;
}

} // namespace Pellistrander
