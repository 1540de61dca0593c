/*
 * Draws one group of equal files from whatever bind() was last given, and keeps a pool of rows
 * that grows but does not shrink. bind() finds the kept file, counts the ticked extras, fills the
 * header, then fills as many pooled rows as the group has files and hides the rest. heightFor()
 * works out the same height without building a card for the group, so a change to the header, the
 * rows or the dividers has to be made in both places.
 */
#include "Screens/Duplicates/DuplicateGroupCard.h"

#include "Components/CheckButton.h"
#include "Components/DividerLine.h"
#include "Components/FileIconView.h"
#include "Components/ThemedLabel.h"
#include "Screens/Duplicates/DuplicateFileRow.h"
#include "Screens/Kit/ListCard.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <DisplayFormat.h>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace Pellistrander {

using CleanCore::DuplicateFile;
using CleanCore::DuplicateGroup;
namespace DisplayFormat = CleanCore::DisplayFormat;

namespace {

constexpr int kIconSide = 32;
constexpr int kDividerIndent = 62;
constexpr int kDividerTrailing = 16;

} // namespace

DuplicateGroupCard::DuplicateGroupCard(std::shared_ptr<FileViewer> fileViewer, QWidget *parent)
    : QWidget(parent)
    , m_fileViewer(std::move(fileViewer))
{
    setObjectName(QStringLiteral("duplicateGroupCard"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("duplicateGroupHeader"));
    m_check = new CheckButton(SelectionState::off, [this] {
        // The closure is copied before the call because the action may lead to a new bind(), which
        // replaces m_onToggleGroup; the copy keeps the running function alive until it returns.
        if (auto toggle = m_onToggleGroup)
            toggle();
    });
    m_check->setObjectName(QStringLiteral("duplicateGroupCheck"));
    m_icon = new FileIconView(kIconSide);
    m_icon->setObjectName(QStringLiteral("duplicateGroupIcon"));
    m_title = new ThemedLabel(QString(), Typography::font(13.5, QFont::DemiBold), Theme::label());
    m_title->setObjectName(QStringLiteral("duplicateGroupTitle"));
    m_title->setElideMode(Qt::ElideMiddle);
    m_content = new ThemedLabel(QString(), Typography::font(10.5), Theme::secondaryLabel());
    m_content->setObjectName(QStringLiteral("duplicateGroupContent"));
    m_content->setElideMode(Qt::ElideMiddle);
    m_counter = new ThemedLabel(QString(), Typography::font(11.5, QFont::Medium), Theme::secondaryLabel());
    m_counter->setObjectName(QStringLiteral("duplicateGroupCounter"));
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_savings = new ThemedLabel(QString(), Typography::font(10.5), Theme::secondaryLabel());
    m_savings->setObjectName(QStringLiteral("duplicateGroupSavings"));
    m_savings->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    titles->addWidget(m_title);
    titles->addWidget(m_content);

    auto *counters = new QVBoxLayout;
    counters->setContentsMargins(0, 0, 0, 0);
    counters->setSpacing(2);
    counters->addWidget(m_counter, 0, Qt::AlignRight);
    counters->addWidget(m_savings, 0, Qt::AlignRight);

    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(16, 12, 16, 12);
    header->setSpacing(11);
    header->addWidget(m_check, 0, Qt::AlignVCenter);
    header->addWidget(m_icon, 0, Qt::AlignVCenter);
    header->addLayout(titles, 1);
    header->setAlignment(titles, Qt::AlignVCenter);
    // 8 points of free space plus the row's own spacing of 11, because the layout adds no spacing
    // before a spacer.
    header->addSpacing(8 + 11);
    header->addLayout(counters);
    header->setAlignment(counters, Qt::AlignVCenter);
    m_header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *content = new QWidget;
    m_rowsLayout = new QVBoxLayout(content);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    m_rowsLayout->addWidget(m_header);
    m_rowsLayout->addWidget(new DividerLine);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The outer layout holds the framed card alone, so its bottom margin, set by setBottomGap(),
    // falls below the frame and not inside it.
    outer->addWidget(new ListCard(content));
}

void DuplicateGroupCard::setBottomGap(int gap)
{
    if (gap == m_bottomGap)
        return;
    m_bottomGap = gap;
    layout()->setContentsMargins(0, 0, 0, gap);
}

void DuplicateGroupCard::setFileViewer(std::shared_ptr<FileViewer> fileViewer)
{
    m_fileViewer = std::move(fileViewer);
    // Goes through the whole pool, hidden rows included, since a later bind() may show them again.
    // Rows made afterwards get the new viewer in ensureRows().
    for (DuplicateFileRow *row : m_rows)
        row->setFileViewer(m_fileViewer);
}

// A linear search that returns the position in group.files(), the same order in which bind() fills
// the rows, so the result also serves as a row index. With -1 no row is marked as kept.
int DuplicateGroupCard::keptIndex(const DuplicateGroup &group, const QString &keepPath)
{
    const std::vector<DuplicateFile> &files = group.files();
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].path() == keepPath)
            return int(i);
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].path() == keepPath)
            return int(i);
    }
    return -1;
}

std::optional<DuplicateFile> DuplicateGroupCard::keptCopy(
    const DuplicateGroup &group, const QString &keepPath)
{
    const int index = keptIndex(group, keepPath);
    if (index >= 0)
        return group.files()[std::size_t(index)];
    // No file has the keep path, so the group's own suggestion stands in; that may be empty too,
    // hence the optional result.
    return group.suggestedKeep();
}

QString DuplicateGroupCard::contentLine(const DuplicateGroup &group)
{
    // The count picks one of the three Russian plural forms, and the hash is cut to its first 10
    // characters to keep the line short.
    const qint64 count = qint64(group.files().size());
    return QString::number(count) + QLatin1Char(' ')
        + DisplayFormat::plural(
            count, { QStringLiteral("копия"), QStringLiteral("копии"), QStringLiteral("копий") })
        + QStringLiteral(" одного содержимого · ") + DisplayFormat::bytes(group.sizeBytes())
        + QStringLiteral(" каждая · SHA-256 ") + group.hash().left(10) + QStringLiteral("…");
}

void DuplicateGroupCard::ensureRows(std::size_t count)
{
    // Adds only what is missing: a pool of 3 rows asked for 5 gets 2 more, and asked for 2 stays
    // at 3. Each row and its divider are added as a pair, so m_rows and m_dividers have the same
    // length and share their indexes.
    while (m_rows.size() < count) {
        auto *row = new DuplicateFileRow(m_fileViewer);
        auto *divider = new QWidget;
        auto *line = new QHBoxLayout(divider);
        // A plain widget carries the line so that the indent can be a layout margin, and so that
        // bind() can hide the line and its margins together.
        line->setContentsMargins(kDividerIndent, 0, kDividerTrailing, 0);
        line->setSpacing(0);
        line->addWidget(new DividerLine);
        divider->setFixedHeight(1);
        m_rowsLayout->addWidget(row);
        m_rowsLayout->addWidget(divider);
        m_rows.push_back(row);
        m_dividers.push_back(divider);
    }
}

void DuplicateGroupCard::bind(const DuplicateGroup &group, const QString &keepPath,
    SelectionState selectionState, const PathSet &selectedPaths, bool isBusy, FileAction onToggleFile,
    FileAction onKeep, std::function<void()> onToggleGroup)
{
    m_group = group;
    m_onToggleGroup = std::move(onToggleGroup);

    const std::vector<DuplicateFile> &files = group.files();
    const int kept = keptIndex(group, keepPath);
    // A tick on the kept copy is not counted. With four files, the second one kept and the first,
    // second and fourth ticked, the result is 2.
    m_selectedCount = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (int(i) != kept && selectedPaths.contains(files[i].path()))
            ++m_selectedCount;
    }

    m_check->setState(selectionState);
    m_check->setDisabled(isBusy);
    m_check->setToolTip(selectionState == SelectionState::on
            ? QStringLiteral("Снять отметку со всех лишних копий группы")
            : QStringLiteral("Отметить все лишние копии группы"));

    // Gives the same answer as keptCopy(), but uses the index found above and so spares a second
    // search. Without a kept or suggested copy the icon path and the title are empty.
    const std::optional<DuplicateFile> shownCopy
        = kept >= 0 ? std::optional(files[std::size_t(kept)]) : group.suggestedKeep();
    m_icon->setPath(shownCopy ? shownCopy->path() : QString());
    m_title->setText(shownCopy ? shownCopy->name() : QString());
    // The check box has no text of its own, so assistive tools get the file name shown beside it.
    m_check->setAccessibleName(m_title->text());
    m_content->setText(contentLine(group));
    // One file of the group is taken to stay, even when the keep path matches none. Three files
    // give 2 extras, and an empty group gives 0 and not -1.
    const qint64 extras = std::max<qint64>(0, qint64(files.size()) - 1);
    m_counter->setText(QStringLiteral("Лишние: ") + QString::number(m_selectedCount) + QStringLiteral(" из ")
        + QString::number(extras));
    m_savings->setText(QStringLiteral("до ") + DisplayFormat::bytes(group.potentialSavingsBytes()));

    // Must come before the loop, which indexes m_rows by file position and needs at least one row
    // per file.
    ensureRows(files.size());
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const bool used = i < files.size();
        if (used) {
            const DuplicateFile &file = files[i];
            // The closures capture the file by value because a click comes long after this call,
            // when the caller's group may be gone.
            m_rows[i]->bind(
                file, int(i) == kept, selectedPaths.contains(file.path()), isBusy,
                [onToggleFile, file] { onToggleFile(file); }, [onKeep, file] { onKeep(file); });
        }
        // With 3 files and 5 pooled rows, rows 0 to 2 and dividers 0 and 1 are shown. Hidden
        // widgets take no space in the layout, so leftovers from a larger group do not add height.
        m_rows[i]->setVisible(used);
        m_dividers[i]->setVisible(used && i + 1 < files.size());
    }
    // From here on rows() returns just this many rows from the front of the pool; the hidden ones
    // stay out of it.
    m_rowsInUse = files.size();
    updateGeometry();
}

std::vector<DuplicateFileRow *> DuplicateGroupCard::rows() const
{
    return { m_rows.begin(), m_rows.begin() + std::ptrdiff_t(m_rowsInUse) };
}

int DuplicateGroupCard::headerHeight()
{
    // Measured on a temporary card without a viewer, once on the first call, and kept for the rest
    // of the process. It creates widgets, so the first call needs a running QApplication and the
    // GUI thread.
    static const int height = [] {
        DuplicateGroupCard card(nullptr);
        return card.m_header->sizeHint().height();
    }();
    return height;
}

int DuplicateGroupCard::heightFor(const DuplicateGroup &group, const QString &keepPath)
{
    const int files = int(group.files().size());
    // Header, the 1-point line under it, the rows, and a 1-point divider between neighbouring
    // rows. Three files give header + 1 + 3 rows + 2, which matches bind() hiding the last
    // divider.
    int height = headerHeight() + 1 + files * DuplicateFileRow::heightFor(false) + std::max(0, files - 1);
    // At most one row is the kept one, so the difference between the two row heights is added
    // once.
    if (keptIndex(group, keepPath) >= 0)
        height += DuplicateFileRow::heightFor(true) - DuplicateFileRow::heightFor(false);
    return height;
}

} // namespace Pellistrander
