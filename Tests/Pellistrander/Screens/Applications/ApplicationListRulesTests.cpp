// The rules of the applications list: search, old-only filter, the three orderings, the header check
// box and the texts built from counts and sizes.

#include "Screens/Applications/ApplicationListRules.h"

#include <InstalledAppBuilder.h>
#include <QtPrinters.h>

#include <gtest/gtest.h>

using namespace Pellistrander;
using namespace ScreenTesting;
using CleanCore::InstalledApp;

namespace {

constexpr int kYear = 365;

// Runs the whole path, filter and sort, and reduces the result to names that are easy to compare.
// The clock is fixed, so ages given in days stay exact.
QStringList visibleNames(
    const std::vector<InstalledApp> &apps, const ApplicationListFilter &filter, int thresholdDays = kYear)
{
    return namesOf(
        ApplicationListRules::visibleApps(apps, filter, thresholdDays, [] { return referenceNow(); }));
}

// Leaves the old-only filter off, so the text alone decides what is kept, and sorts by name unless
// told otherwise.
ApplicationListFilter search(const QString &text, AppSort sort = AppSort::name)
{
    return ApplicationListFilter { text, false, sort };
}

} // namespace

TEST(AppSort, HasThreeCasesWithTheirLabelsAndTextValues)
{
    QStringList titles;
    QStringList texts;
    for (const AppSort sort : allAppSorts()) {
        titles.append(title(sort));
        texts.append(toText(sort));
        // Going to text and back must lead to the same case; a case added to only one of the two
        // functions fails here.
        EXPECT_EQ(appSortFromText(toText(sort)), sort);
    }
    EXPECT_EQ(titles,
        QStringList({ QStringLiteral("Сначала старые"), QStringLiteral("Сначала большие"),
            QStringLiteral("По имени") }));
    EXPECT_EQ(
        texts, QStringList({ QStringLiteral("oldest"), QStringLiteral("largest"), QStringLiteral("name") }));
    // Parsing takes only the exact text: a capital letter or a leading space is refused, not
    // corrected.
    for (const QString &other :
        { QStringLiteral("Oldest"), QStringLiteral(""), QStringLiteral("size"), QStringLiteral(" name") })
        EXPECT_FALSE(appSortFromText(other).has_value()) << other.toStdString();
}

TEST(ApplicationListRules, SearchLooksAtTheNameAndThenTheBundleIdentifierOnly)
{
    // Some words occur in one field only, such as keepcoder in an identifier or Tools in a path,
    // so a hit tells which field was searched. The last name has a Q followed by a combining dot,
    // two code points that make one character.
    const auto apps = makeApps({
        AppTraits(QStringLiteral("Safari")).bundle(QStringLiteral("com.apple.Safari")),
        AppTraits(QStringLiteral("Telegram"))
            .bundle(QStringLiteral("ru.keepcoder.Telegram"))
            .versioned(QStringLiteral("10.5")),
        AppTraits(QStringLiteral("Редактор"))
            .bundle(QStringLiteral("org.acme.editor"))
            .at(QStringLiteral("/Applications/Tools/Редактор.app")),
        AppTraits(QStringLiteral("Café")).bundle(QStringLiteral("com.cafe.app")),
        AppTraits(QStringLiteral("Q\u0307uill")).bundle(QStringLiteral("org.feather")),
    });
    struct Case {
        QString query;
        QStringList expected;
    };
    // A query of spaces and line breaks is trimmed and lists all five. These rows also fix the
    // order by name: the Cyrillic name comes before the Latin ones, and the dotted Q sorts between
    // Café and Safari.
    const std::vector<Case> cases = {
        { QStringLiteral(""), { "Редактор", "Café", "Q\u0307uill", "Safari", "Telegram" } },
        { QStringLiteral("  \n\t "), { "Редактор", "Café", "Q\u0307uill", "Safari", "Telegram" } },
        { QStringLiteral("SAF"), { "Safari" } },
        { QStringLiteral("  telegram\n"), { "Telegram" } },
        // Only the bundle identifier holds it.
        { QStringLiteral("keepcoder"), { "Telegram" } },
        { QStringLiteral("ACME"), { "Редактор" } },
        { QStringLiteral("РЕДАКТ"), { "Редактор" } },
        // Neither the version nor the path is searched.
        { QStringLiteral("10.5"), {} },
        { QStringLiteral("Tools"), {} },
        // A decomposed query finds the precomposed name.
        { QStringLiteral("cafe\u0301"), { "Café" } },
        // A match never ends inside a character: "q" is not the start of "q̇".
        { QStringLiteral("qu"), {} },
        { QStringLiteral("q\u0307u"), { "Q\u0307uill" } },
        { QStringLiteral("feather"), { "Q\u0307uill" } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(visibleNames(apps, search(c.query)), c.expected) << c.query.toStdString();
}

TEST(ApplicationListRules, OldOnlyKeepsApplicationsUsedAtLeastTheThresholdAgo)
{
    // One second is 1/86400 of a day, so Nearly falls short of 90 days by a single second while
    // Exactly meets the limit.
    const auto apps = makeApps({
        AppTraits(QStringLiteral("Exactly")).used(90.0),
        AppTraits(QStringLiteral("Nearly")).used(90.0 - 1.0 / 86400.0),
        AppTraits(QStringLiteral("Long ago")).used(800.0),
        AppTraits(QStringLiteral("Undated")),
        AppTraits(QStringLiteral("Yesterday")).used(1.0),
    });
    struct Case {
        int threshold;
        QStringList expected;
    };
    // The limit is inclusive: 90 keeps Exactly and drops Nearly, 730 leaves only the 800 days, and
    // 1 still admits Yesterday at exactly one day.
    const std::vector<Case> cases = {
        { 90, { "Long ago", "Exactly" } },
        { 730, { "Long ago" } },
        { 1, { "Long ago", "Exactly", "Nearly", "Yesterday" } },
        // No threshold admits an application without a date.
        { 0, { "Long ago", "Exactly", "Nearly", "Yesterday" } },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(visibleNames(apps, ApplicationListFilter { QString(), true, AppSort::oldest }, c.threshold),
            c.expected)
            << c.threshold;
    }
    // Off, the filter drops nothing.
    EXPECT_EQ(visibleNames(apps, ApplicationListFilter { QString(), false, AppSort::oldest }, 90).size(), 5);
}

TEST(ApplicationListRules, OldOnlyAndSearchTogether)
{
    // With the default threshold of 365, New Editor fails on age at 3 days and Old Game fails on
    // the text, so only the application that passes both tests remains.
    const auto apps = makeApps({
        AppTraits(QStringLiteral("Old Editor")).used(400.0),
        AppTraits(QStringLiteral("New Editor")).used(3.0),
        AppTraits(QStringLiteral("Old Game")).used(500.0),
    });
    EXPECT_EQ(visibleNames(apps, ApplicationListFilter { QStringLiteral("editor"), true, AppSort::name }),
        QStringList({ "Old Editor" }));
}

TEST(ApplicationListRules, OrdersByEachSortWithItsTieBreaks)
{
    struct Case {
        const char *what;
        AppSort sort;
        // Descriptions, which makeApps() turns into applications. Tied entries are listed in
        // another order than expected, so a missing tie-break shows.
        std::vector<AppTraits> apps;
        QStringList expected;
    };
    // Names break ties, ignoring case and reading digits as numbers: alpha comes before Beta and
    // Mail 2 before Mail 10. Under the oldest sort an application without a date follows all dated
    // ones.
    const std::vector<Case> cases = {
        { "dated oldest first, then undated", AppSort::oldest,
            { AppTraits("Recent").used(10.0), AppTraits("Undated"), AppTraits("Ancient").used(400.0) },
            { "Ancient", "Recent", "Undated" } },
        { "undated ones by name", AppSort::oldest,
            { AppTraits("Zeta"), AppTraits("alpha"), AppTraits("Beta"), AppTraits("Dated").used(5.0) },
            { "Dated", "alpha", "Beta", "Zeta" } },
        { "the same date by name", AppSort::oldest,
            { AppTraits("Mail 10").used(30.0), AppTraits("Mail 2").used(30.0) }, { "Mail 2", "Mail 10" } },
        { "largest first", AppSort::largest,
            { AppTraits("Small").sized(10), AppTraits("Huge").sized(5'000'000'000),
                AppTraits("Mid").sized(700) },
            { "Huge", "Mid", "Small" } },
        { "equal sizes by name", AppSort::largest,
            { AppTraits("Opera").sized(50), AppTraits("Chrome").sized(50), AppTraits("Big").sized(60) },
            { "Big", "Chrome", "Opera" } },
        { "digits by their value, case ignored", AppSort::name,
            { AppTraits("App 10"), AppTraits("app 2"), AppTraits("App 1"), AppTraits("Zoom") },
            { "App 1", "app 2", "App 10", "Zoom" } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            visibleNames(makeApps(c.apps), ApplicationListFilter { QString(), false, c.sort }), c.expected)
            << c.what;
}

TEST(ApplicationListRules, EqualApplicationsKeepTheScanOrder)
{
    // Same name, same size, same date: the scan's order decides under every sort.
    const auto apps = makeApps({
        AppTraits(QStringLiteral("Twin")).used(7.0).sized(5).at(QStringLiteral("/A/Twin.app")),
        AppTraits(QStringLiteral("Twin")).used(7.0).sized(5).at(QStringLiteral("/B/Twin.app")),
        AppTraits(QStringLiteral("Twin")).used(7.0).sized(5).at(QStringLiteral("/C/Twin.app")),
    });
    // The entries tie on name, size and date, so a sort that does not promise to keep equal
    // elements in place could return them in another order.
    for (const AppSort sort : allAppSorts()) {
        // visibleNames() would return Twin three times whatever the order, so this calls
        // visibleApps() itself and compares paths.
        const auto visible = ApplicationListRules::visibleApps(
            apps, ApplicationListFilter { QString(), false, sort }, kYear, [] { return referenceNow(); });
        EXPECT_EQ(pathsOf(visible), QStringList({ "/A/Twin.app", "/B/Twin.app", "/C/Twin.app" }))
            << toText(sort).toStdString();
    }
}

TEST(ApplicationListRules, HeaderBoxStateAndActionOverTheEligibleApplications)
{
    struct Case {
        const char *what;
        std::vector<AppTraits> visible;
        PathSet selected;
        SelectionState state;
        // What a click on the header box does: true ticks the eligible applications, false unticks
        // them, and nullopt means there is nothing to act on.
        std::optional<bool> selects;
    };
    // The first two must match the paths that makeApps() gives to applications named A and B; the
    // third belongs to no visible one.
    const QString a = QStringLiteral("/Applications/A.app");
    const QString b = QStringLiteral("/Applications/B.app");
    const QString hidden = QStringLiteral("/Applications/Hidden.app");
    // A ticked application outside the visible list does not count: hidden alone leaves the box
    // off, and beside a and b it leaves the box on. From the mixed state a click ticks the rest
    // instead of clearing.
    const std::vector<Case> cases = {
        { "nothing visible", {}, {}, SelectionState::off, std::nullopt },
        { "only running ones", { AppTraits("A").running(), AppTraits("B").running() }, {},
            SelectionState::off, std::nullopt },
        { "none ticked", { AppTraits("A"), AppTraits("B") }, { hidden }, SelectionState::off, true },
        { "some ticked", { AppTraits("A"), AppTraits("B") }, { a }, SelectionState::mixed, true },
        { "all ticked", { AppTraits("A"), AppTraits("B") }, { a, b, hidden }, SelectionState::on, false },
        { "all eligible ticked, a running one beside", { AppTraits("A"), AppTraits("B").running() }, { a },
            SelectionState::on, false },
    };
    for (const Case &c : cases) {
        // State and action are both worked out from the eligible list, not from the visible one.
        // In the last case B is running and drops out, so A alone makes the box on and not mixed.
        const auto eligible = ApplicationListRules::eligibleApps(makeApps(c.visible));
        for (const auto &app : eligible)
            EXPECT_FALSE(app.isRunning()) << c.what;
        EXPECT_EQ(ApplicationListRules::selectionState(eligible, c.selected), c.state) << c.what;
        EXPECT_EQ(ApplicationListRules::headerToggleSelects(eligible, c.selected), c.selects) << c.what;
    }
}

TEST(ApplicationListRules, TextsCountInPlainDigitsWithTheRightForm)
{
    // Equal sizes make the expected total a simple product: 22 * 160000000 = 3520000000 bytes,
    // which divided by 1073741824 is 3,28 ГБ. That sum is beyond a signed 32-bit integer and has
    // to be added up in 64 bits.
    auto sized = [](int count, qint64 each) {
        std::vector<AppTraits> traits;
        for (int i = 0; i < count; ++i)
            traits.push_back(AppTraits(QStringLiteral("App %1").arg(i)).sized(each));
        return makeApps(traits);
    };
    struct Case {
        // Worked out while the table is built, so functions with different arguments fit in one
        // table and the loop only compares.
        QString actual;
        QString expected;
    };
    // The noun follows the Russian number rules: 1 and 21 take the singular, 3 and 22 the second
    // form, and 11 and 1111 the third because they end in 11. Sizes change unit at 1024: 1000
    // stays in bytes, while 3 * 512 = 1536 becomes 1,5 КБ.
    const std::vector<Case> cases = {
        { ApplicationListRules::selectionSummary(sized(1, 1000)),
            QStringLiteral("Выбрано: 1 приложение · 1000 Б") },
        { ApplicationListRules::selectionSummary(sized(22, 160'000'000)),
            QStringLiteral("Выбрано: 22 приложения · 3,28 ГБ") },
        { ApplicationListRules::selectionSummary(sized(11, 0)),
            QStringLiteral("Выбрано: 11 приложений · 0 Б") },
        { ApplicationListRules::selectionSummary({}), QStringLiteral("Выбрано: 0 приложений · 0 Б") },
        { ApplicationListRules::warningsText(3),
            QStringLiteral("Не удалось прочитать 3 объекта. Эти приложения могли не попасть в список.") },
        { ApplicationListRules::warningsText(1),
            QStringLiteral("Не удалось прочитать 1 объект. Эти приложения могли не попасть в список.") },
        { ApplicationListRules::warningsText(1111),
            QStringLiteral("Не удалось прочитать 1111 объектов. Эти приложения могли не попасть в список.") },
        { ApplicationListRules::oldAppsTagText({}), QStringLiteral("0 старых приложений · 0 Б") },
        { ApplicationListRules::oldAppsTagText(sized(21, 1024)),
            QStringLiteral("21 старое приложение · 21 КБ") },
        { ApplicationListRules::oldAppsTagText(sized(3, 512)),
            QStringLiteral("3 старых приложения · 1,5 КБ") },
        { ApplicationListRules::listCountText(12), QStringLiteral("12 приложений") },
        { ApplicationListRules::listCountText(1), QStringLiteral("1 приложение") },
        { ApplicationListRules::listCountText(20000), QStringLiteral("20000 приложений") },
        { ApplicationListRules::selectedCountText(4), QStringLiteral("Отмечено: 4") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST(ApplicationListRules, VersionLineKeepsItsPartsWhenFieldsAreEmpty)
{
    EXPECT_EQ(ApplicationListRules::versionLine(makeApp(AppTraits("A").bundle("com.a").versioned("2.1"))),
        QStringLiteral("Версия 2.1 · com.a"));
    const InstalledApp blank(QStringLiteral("B"), QString(), QString(), QStringLiteral("/B.app"), 0,
        std::nullopt, std::nullopt, std::nullopt, false);
    // The separators stay even with nothing between them, which leaves two spaces after the first
    // word: one belongs to the label and one to the dot.
    EXPECT_EQ(ApplicationListRules::versionLine(blank), QStringLiteral("Версия  · "));
}

TEST(ApplicationListRules, FilteringTheSortedListGivesTheVisibleList)
{
    // Ties of every kind, so any order the two-step path got wrong would show.
    const auto apps = makeApps({ AppTraits("Beta").used(400).sized(5).at("/1/Beta.app"),
        AppTraits("alpha").used(400).sized(5), AppTraits("Beta").used(400).sized(5).at("/2/Beta.app"),
        AppTraits("Gamma 10").sized(7), AppTraits("Gamma 9").sized(7), AppTraits("Delta").used(20).sized(9),
        AppTraits("Beta").sized(5).at("/3/Beta.app"), AppTraits("Epsilon").used(900).sized(1) });
    const auto clock = [] { return referenceNow(); };
    for (const AppSort sort : allAppSorts()) {
        // One sorted list serves all the filters below. This matches the direct path only if
        // filteredApps() drops entries and never reorders them.
        const auto sorted = ApplicationListRules::sortedApps(apps, sort);
        // Each filter carries the sort that the list was sorted by, otherwise the two paths could
        // rightly differ. The old-only filter with the letter a keeps alpha and the two Betas at
        // 400 days; Epsilon is old enough but lacks the letter.
        for (const ApplicationListFilter &filter : { ApplicationListFilter { QString(), false, sort },
                 ApplicationListFilter { QStringLiteral("beta"), false, sort },
                 ApplicationListFilter { QStringLiteral("a"), true, sort },
                 ApplicationListFilter { QStringLiteral("gamma"), false, sort } }) {
            // Paths tell the three Betas apart, which names could not.
            EXPECT_EQ(pathsOf(ApplicationListRules::filteredApps(sorted, filter, 365, clock)),
                pathsOf(ApplicationListRules::visibleApps(apps, filter, 365, clock)))
                << toText(sort).toStdString() << " " << filter.searchText.toStdString();
        }
    }
}
