/*
 * Builds two cards, one for the personal folders and one for Full Disk Access, and fills their
 * changing parts from a Values record. The constructor creates the widgets once and ends with
 * setValues(Values()); later calls to setValues update the badges, the button, the notice and the
 * folder lines in place. folderBadge and folderButtonTitle turn the values into texts, and
 * syncLines decides whether the folder lines can be kept. The step changes no access state itself:
 * each button runs one of the callbacks passed in as Actions.
 */
#include "Screens/Onboarding/OnboardingAccessStep.h"

#include "Components/ActivityIndicator.h"
#include "Components/Card.h"
#include "Components/NoticeBanner.h"
#include "Components/StyledButton.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Screens/Onboarding/OnboardingFolderLine.h"
#include "Screens/Onboarding/OnboardingIcon.h"
#include "Screens/Onboarding/OnboardingPanel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Pellistrander {

namespace {

// Makes a label that breaks its text over several lines. The object name is optional, and a label
// without one keeps Qt's empty name.
ThemedLabel *wrappingLabel(
    const QString &text, const QFont &font, const AdaptiveColor &color, const char *name = nullptr)
{
    auto *label = new ThemedLabel(text, font, color);
    label->setWrapping(true);
    if (name)
        label->setObjectName(QLatin1String(name));
    return label;
}

// The head of each card: its symbol tile, a title column and, at the right, a badge.
QHBoxLayout *cardHeader(OnboardingIcon *icon, QLayout *titleColumn, TagView *badge)
{
    // Created without a parent: the card's layout takes it over in addLayout, and its widgets get
    // their parent there.
    auto *row = new QHBoxLayout;
    row->setSpacing(11);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addLayout(titleColumn);
    // Takes the spare width and so pushes the badge to the right edge, but keeps at least 8
    // between the title and the badge.
    row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(badge, 0, Qt::AlignVCenter);
    return row;
}

// Runs an action if one was set; an empty function is skipped, whereas calling it directly would
// throw std::bad_function_call.
void call(const std::function<void()> &action)
{
    // A copy: the action may rebuild the step.
    if (auto copy = action)
        copy();
}

} // namespace

OnboardingAccessStep::OnboardingAccessStep(Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("accessStep"));

    auto *tag = new TagView(
        QStringLiteral("Шаг 2 · Разрешения"), Theme::accent(), QStringLiteral("lock.open.fill"));
    tag->setObjectName(QStringLiteral("accessTag"));
    auto *title = wrappingLabel(QStringLiteral("Дадим доступ к нужным папкам"),
        Typography::font(30, QFont::Bold, FontDesign::rounded), Theme::label(), "accessTitle");
    auto *description = wrappingLabel(
        QStringLiteral(
            "macOS защищает личные файлы. Для поиска дубликатов нам нужен доступ к трём папкам. Камера, "
            "микрофон, управление компьютером и другие разрешения не требуются."),
        Typography::font(13.5), Theme::secondaryLabel(), "accessDescription");
    description->setExtraLineSpacing(3);

    // ---- Personal folders ----
    auto *foldersTitle = new QVBoxLayout;
    foldersTitle->setSpacing(2);
    foldersTitle->addWidget(new ThemedLabel(QStringLiteral("Личные папки"),
        Typography::font(15, QFont::DemiBold, FontDesign::rounded), Theme::label()));
    foldersTitle->addWidget(new ThemedLabel(
        QStringLiteral("Нужны для поиска дубликатов"), Typography::font(11), Theme::secondaryLabel()));
    // Text, colour and icon are placeholders here; folderBadge supplies the real ones when
    // setValues runs at the end of the constructor.
    m_folderBadge = new TagView(QString(), Theme::blue());
    m_folderBadge->setObjectName(QStringLiteral("folderAccessBadge"));

    auto *lineList = new OnboardingPanel(10, Theme::surfaceMuted());
    lineList->setObjectName(QStringLiteral("folderAccessList"));
    // Kept as a member because syncLines adds the folder lines to it; it stays empty until rows
    // arrive.
    m_lineColumn = new QVBoxLayout(lineList);
    m_lineColumn->setContentsMargins(11, 11, 11, 11);
    m_lineColumn->setSpacing(7);

    auto *hint = wrappingLabel(
        QStringLiteral(
            "Нажмите кнопку ниже. macOS покажет один или несколько запросов — выбирайте «Разрешить». "
            "Это стандартная защита Apple; после вашего ответа доступ сохранится для следующих запусков."),
        Typography::font(11.5), Theme::secondaryLabel(), "folderAccessHint");

    // The title is left empty because it depends on the state; setValues writes it through
    // folderButtonTitle. The handler reads m_actions at the moment of the click.
    m_folderButton = new StyledButton(ButtonStyle::soft, QStringLiteral("hand.raised.fill"), QString(),
        [this] { call(m_actions.checkFolders); });
    m_folderButton->setObjectName(QStringLiteral("folderAccessButton"));
    // The spinner and the text beside it are shown and hidden together, for as long as a check is
    // running.
    m_waitingIndicator = new ActivityIndicator;
    m_waitingIndicator->setObjectName(QStringLiteral("folderAccessSpinner"));
    m_waitingText = new ThemedLabel(
        QStringLiteral("Ответьте на запросы macOS…"), Typography::font(11.5), Theme::secondaryLabel());
    m_waitingText->setObjectName(QStringLiteral("folderAccessWaiting"));
    auto *actionRow = new QHBoxLayout;
    actionRow->setSpacing(10);
    actionRow->addWidget(m_folderButton, 0, Qt::AlignVCenter);
    actionRow->addWidget(m_waitingIndicator, 0, Qt::AlignVCenter);
    actionRow->addWidget(m_waitingText, 0, Qt::AlignVCenter);
    actionRow->addStretch(1);

    // Created once and then only shown or hidden. Its button leads to the Files and Folders
    // settings, while the lower card's button opens the Full Disk Access ones.
    m_deniedNotice
        = new NoticeBanner(QStringLiteral("Одной или нескольким папкам отказано. macOS больше не спросит "
                                          "автоматически — включите доступ в настройках."),
            NoticeTone::warning, QStringLiteral("Открыть настройки"),
            [this] { call(m_actions.openFilesAndFoldersPane); });
    m_deniedNotice->setObjectName(QStringLiteral("folderAccessDeniedNotice"));

    auto *foldersCard = new Card(18);
    foldersCard->setObjectName(QStringLiteral("personalFoldersCard"));
    QVBoxLayout *folders = foldersCard->contentLayout();
    folders->setSpacing(12);
    folders->addLayout(cardHeader(
        new OnboardingIcon(QStringLiteral("folder.fill"), Theme::amber()), foldersTitle, m_folderBadge));
    folders->addWidget(lineList);
    folders->addWidget(hint);
    folders->addLayout(actionRow);
    folders->addWidget(m_deniedNotice);

    // ---- Full Disk Access ----
    auto *fullDiskTitleRow = new QHBoxLayout;
    fullDiskTitleRow->setSpacing(7);
    fullDiskTitleRow->addWidget(
        new ThemedLabel(QStringLiteral("Полный доступ к диску"),
            Typography::font(15, QFont::DemiBold, FontDesign::rounded), Theme::label()),
        0, Qt::AlignVCenter);
    fullDiskTitleRow->addWidget(
        new ThemedLabel(QStringLiteral("необязательно"), Typography::font(10.5), Theme::secondaryLabel()), 0,
        Qt::AlignVCenter);
    fullDiskTitleRow->addStretch(1);
    auto *fullDiskTitle = new QVBoxLayout;
    fullDiskTitle->setSpacing(2);
    fullDiskTitle->addLayout(fullDiskTitleRow);
    fullDiskTitle->addWidget(
        new ThemedLabel(QStringLiteral("Помогает увидеть больше данных приложений в ~/Library"),
            Typography::font(11), Theme::secondaryLabel()));
    // Like the folder badge, this gets its text and its final colour in setValues.
    m_fullDiskAccessBadge = new TagView(QString(), Theme::amber());
    m_fullDiskAccessBadge->setObjectName(QStringLiteral("fullDiskAccessBadge"));

    auto *explanation = wrappingLabel(
        QStringLiteral(
            "Без него программа уже работает, но может пропустить часть защищённых папок и показать "
            "замечания о доступе. Программа проверяет только сам факт доступа и ничего не отправляет."),
        Typography::font(11.5), Theme::secondaryLabel(), "fullDiskAccessExplanation");

    auto *instructions = new OnboardingPanel(10, Theme::surfaceMuted());
    instructions->setObjectName(QStringLiteral("fullDiskAccessInstructions"));
    auto *instructionColumn = new QVBoxLayout(instructions);
    instructionColumn->setContentsMargins(11, 11, 11, 11);
    instructionColumn->setSpacing(5);
    for (const QString &line : { QStringLiteral("1. Нажмите «Открыть системные настройки»."),
             QStringLiteral("2. Найдите «Тавио» в разделе «Полный доступ к диску» и включите переключатель."),
             QStringLiteral(
                 "3. Вернитесь в это окно: статус обновится сам. Если нет — перезапустите приложение.") })
        instructionColumn->addWidget(
            wrappingLabel(line, Typography::font(11.5, QFont::Medium), Theme::label()));

    auto *openSettings = new StyledButton(ButtonStyle::secondary, QStringLiteral("gearshape"),
        QStringLiteral("Открыть системные настройки"), [this] { call(m_actions.openFullDiskAccessPane); });
    openSettings->setObjectName(QStringLiteral("openFullDiskAccessButton"));
    auto *checkAgain = new StyledButton(ButtonStyle::ghost, QStringLiteral("Проверить снова"),
        [this] { call(m_actions.refreshFullDiskAccess); });
    checkAgain->setObjectName(QStringLiteral("refreshFullDiskAccessButton"));
    // The folder card's button may read "Проверить снова" too: the names say what each one checks.
    checkAgain->setAccessibleName(QStringLiteral("Проверить снова полный доступ к диску"));
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(8);
    buttonRow->addWidget(openSettings, 0, Qt::AlignVCenter);
    buttonRow->addWidget(checkAgain, 0, Qt::AlignVCenter);
    buttonRow->addStretch(1);

    auto *fullDiskCard = new Card(18);
    fullDiskCard->setObjectName(QStringLiteral("fullDiskAccessCard"));
    QVBoxLayout *fullDisk = fullDiskCard->contentLayout();
    fullDisk->setSpacing(11);
    fullDisk->addLayout(
        cardHeader(new OnboardingIcon(QStringLiteral("shield.lefthalf.filled"), Theme::blue()), fullDiskTitle,
            m_fullDiskAccessBadge));
    fullDisk->addWidget(explanation);
    fullDisk->addWidget(instructions);
    fullDisk->addLayout(buttonRow);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(tag, 0, Qt::AlignLeft);
    column->addWidget(title);
    column->addWidget(description);
    column->addWidget(foldersCard);
    column->addWidget(fullDiskCard);

    // Goes through the same path as later updates, so the badges, the button title and the
    // visibility of the optional parts are set before the owner passes its first values.
    setValues(Values());
}

// Picks the first case that applies, so the order of the tests is the rule: everything granted,
// then a refusal, then never checked, then a plain count. With three folders, 3 granted gives the
// green-light text, 2 granted and 1 refused gives the refusal, and 2 granted with no refusal after
// a check gives "2 из 3".
OnboardingAccessStep::Badge OnboardingAccessStep::folderBadge(const Values &values)
{
    const int count = int(values.rows.size());
    // Without the test for zero, an empty list would count as fully granted, since 0 of 0 are
    // equal.
    if (count != 0 && values.grantedFolderCount == count)
        return { QStringLiteral("Доступ есть"), Theme::accent(), QStringLiteral("checkmark") };
    // Tested before the check time, so a known refusal is shown even when no time has been
    // recorded.
    if (values.hasDeniedFolder)
        return { QStringLiteral("Есть отказ"), Theme::danger(), QStringLiteral("xmark") };
    if (!values.folderAccessCheckedAt)
        return { QStringLiteral("Не проверяли"), Theme::blue(), QStringLiteral("questionmark") };
    return { QString::number(values.grantedFolderCount) + QStringLiteral(" из ") + QString::number(count),
        Theme::amber(), std::nullopt };
}

// A running check wins over the other two titles, whether or not there was an earlier one.
// setValues compares the result with the last title below to choose the accessible name, so a new
// wording has to be changed in both places.
QString OnboardingAccessStep::folderButtonTitle(const Values &values)
{
    if (values.isCheckingAccess)
        return QStringLiteral("Проверяю…");
    if (!values.folderAccessCheckedAt)
        return QStringLiteral("Разрешить доступ к папкам");
    return QStringLiteral("Проверить снова");
}

// Can be called as often as the state changes. The badges and the accessible name are written only
// when they differ from what is shown; the remaining properties are simply set again.
void OnboardingAccessStep::setValues(const Values &values)
{
    const Badge badge = folderBadge(values);
    if (m_folderBadge->text() != badge.text)
        m_folderBadge->setText(badge.text);
    if (!(m_folderBadge->color() == badge.color))
        m_folderBadge->setColor(badge.color);
    if (m_folderBadge->icon() != badge.icon)
        m_folderBadge->setIcon(badge.icon);

    syncLines(values.rows);

    const QString folderTitle = folderButtonTitle(values);
    m_folderButton->setTitle(folderTitle);
    // Only the repeated check has a title that the Full Disk Access button shares, so only then
    // does this button get a longer name. For the other titles the name is cleared again, so that
    // it does not outlive the title it belongs to.
    const QString folderName = folderTitle == QStringLiteral("Проверить снова")
        ? QStringLiteral("Проверить снова доступ к папкам")
        : QString();
    if (m_folderButton->accessibleName() != folderName)
        m_folderButton->setAccessibleName(folderName);
    // Disabled during a check, so a second one cannot be started from here before the first has
    // finished.
    m_folderButton->setEnabled(!values.isCheckingAccess);
    m_folderButton->setOpacity(values.isCheckingAccess ? 0.55 : 1.0);
    m_waitingIndicator->setVisible(values.isCheckingAccess);
    m_waitingText->setVisible(values.isCheckingAccess);

    // Depends on the refusal alone: during a repeated check the notice stays visible for as long
    // as the values still report one.
    m_deniedNotice->setVisible(values.hasDeniedFolder);

    const QString fullDiskText
        = values.fullDiskAccessGranted ? QStringLiteral("Включён") : QStringLiteral("Не включён");
    const AdaptiveColor fullDiskColor = values.fullDiskAccessGranted ? Theme::accent() : Theme::amber();
    // Only the granted state has an icon; nullopt takes a previous checkmark away when access is
    // lost.
    const std::optional<QString> fullDiskIcon
        = values.fullDiskAccessGranted ? std::optional<QString>(QStringLiteral("checkmark")) : std::nullopt;
    if (m_fullDiskAccessBadge->text() != fullDiskText)
        m_fullDiskAccessBadge->setText(fullDiskText);
    if (!(m_fullDiskAccessBadge->color() == fullDiskColor))
        m_fullDiskAccessBadge->setColor(fullDiskColor);
    if (m_fullDiskAccessBadge->icon() != fullDiskIcon)
        m_fullDiskAccessBadge->setIcon(fullDiskIcon);
}

// Either updates the existing lines or replaces them all. Keeping them needs the same ids in the
// same order and the same titles. For example, going from Desktop and Downloads to Downloads and
// Desktop rebuilds both lines, while a change of state alone reuses them.
void OnboardingAccessStep::syncLines(const std::vector<FolderAccessRow> &rows)
{
    // Lines are identified by the row's id: the same folders only change state, other folders rebuild.
    std::vector<QString> ids;
    ids.reserve(rows.size());
    for (const FolderAccessRow &row : rows)
        ids.push_back(row.id);
    bool sameTitles = ids == m_lineIDs;
    // Equal ids mean equal lengths, and m_lines has one entry per stored id, so the index is valid
    // in both vectors. When the ids differ, the loop does not run at all.
    for (std::size_t i = 0; sameTitles && i < rows.size(); ++i)
        sameTitles = m_lines[i]->title() == rows[i].title;
    if (!sameTitles) {
        // Deleting a widget also takes it out of its layout, so the column needs no clean-up of
        // its own. The pointers left in m_lines are dropped right after this loop.
        for (OnboardingFolderLine *line : m_lines)
            delete line;
        m_lines.clear();
        for (const FolderAccessRow &row : rows) {
            auto *line = new OnboardingFolderLine(row.title, row.state);
            line->setObjectName(QStringLiteral("folderLine_") + row.id);
            // Gives the line its parent, the panel that owns this layout, and keeps the lines in
            // the order of the rows.
            m_lineColumn->addWidget(line);
            m_lines.push_back(line);
        }
        // Stored together with the new lines, so that the ids and m_lines match at the next call.
        m_lineIDs = std::move(ids);
        return;
    }
    // Reached only when the ids matched, so there is one line per row. With no rows before and
    // none now, nothing happens.
    for (std::size_t i = 0; i < rows.size(); ++i)
        m_lines[i]->setState(rows[i].state);
}

} // namespace Pellistrander
