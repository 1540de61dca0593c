// The leftovers screen's rules: what each filter lists, owner grouping and its order, the confirmation
// order, and the texts made from counts and sizes.

#include <AppModelFixture.h>
#include <QtPrinters.h>
#include <ResidueFixtures.h>

#include "Screens/Leftovers/ResidueFilterRules.h"

#include <TextRules.h>

#include <QUuid>

#include <gtest/gtest.h>

#include <vector>

using namespace Pellistrander;
using namespace ResidueFixtures;
using CleanCore::ResidueItem;
using CleanCore::ResidueKind;

namespace {

QStringList ownerNames(const std::vector<OwnerResidueGroup> &groups)
{
    QStringList names;
    for (const auto &group : groups)
        names << group.ownerName;
    return names;
}

QStringList names(const std::vector<ResidueItem> &items)
{
    QStringList result;
    for (const auto &item : items)
        result << item.name();
    return result;
}

// The rules compare these paths as text, so a fixed folder will do. The test of the location line
// uses home() instead, because there the home folder decides what turns into a tilde.
const QString kLibrary = QStringLiteral("/home/u/Library");

// Two tests need the base fixture, one for makeModel() and one for home(). The other suites carry
// names of their own because GoogleTest refuses to mix TEST and TEST_F in a suite of one name.
class ResidueFilterRulesTest : public ModelTesting::AppModelTest { };

} // namespace

TEST(ResidueFilterTest, TextValuesAreTheCaseNamesAndNothingElseParses)
{
    // The order matters: the loop pairs text i with filter i, so this list has to follow the order
    // of allResidueFilters().
    const QStringList texts { "all", "strong", "name", "orphan" };
    // An ASSERT, because the loop runs to the number of filters and indexes the four texts with
    // it; with a fifth filter it would read past the end of the list.
    ASSERT_EQ(allResidueFilters().size(), 4u);
    for (std::size_t i = 0; i < allResidueFilters().size(); ++i) {
        EXPECT_EQ(toText(allResidueFilters()[i]), texts[qsizetype(i)]);
        EXPECT_EQ(residueFilterFromText(texts[qsizetype(i)]), allResidueFilters()[i]);
    }
    // Parsing is exact: an empty text, another letter case, a plural and a leading space give no
    // value instead of falling back to a default filter.
    for (const QString &text :
        { QString(), QStringLiteral("All"), QStringLiteral("orphans"), QStringLiteral(" all") })
        EXPECT_FALSE(residueFilterFromText(text).has_value()) << text.toStdString();
}

TEST(ResidueFilterRulesGrouping, OneOwnerInSeveralCategoriesIsOneGroupNamedByItsFirstItem)
{
    // Arc's leftovers stand at places 0, 2 and 3 with Zoom between them, so joining neighbours
    // would not be enough: the group has to be found by its identifier.
    const std::vector<ResidueItem> items {
        strong(kLibrary, "Caches/com.arc", 10, "com.arc", "Arc"),
        strong(kLibrary, "Caches/us.zoom", 5, "us.zoom", "Zoom"),
        byName(kLibrary, "Application Support/Arc", 20, "com.arc", "Arc Browser"),
        strong(kLibrary, "Preferences/com.arc.plist", 1, "com.arc", "Arc", ResidueKind::preferences),
    };
    const auto groups = ResidueFilterRules::groupByOwner(items);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].id, "com.arc");
    EXPECT_EQ(groups[0].ownerName, "Arc");
    EXPECT_EQ(groups[0].ownerBundleID, QStringLiteral("com.arc"));
    EXPECT_EQ(names(groups[0].items), (QStringList { "com.arc", "Arc", "com.arc.plist" }));
    // 10 + 20 + 1 bytes. The list order of the items is kept inside the group, and a single item
    // matched by name is enough for hasNameMatch().
    EXPECT_EQ(groups[0].sizeBytes(), 31);
    EXPECT_TRUE(groups[0].hasNameMatch());
    EXPECT_EQ(groups[1].ownerName, "Zoom");
    EXPECT_FALSE(groups[1].hasNameMatch());
}

TEST(ResidueFilterRulesGrouping, LeftoversWithoutOwnerIdentifierShareTheGroupUnknown)
{
    // Neither item has a bundle identifier, so both get the same key in spite of their different
    // owner names, and "Thing" wins as the first one seen.
    const std::vector<ResidueItem> withName {
        residue(kLibrary, "Logs/Thing", ResidueKind::logs, CleanCore::ResidueConfidence::nameMatch, 3,
            std::nullopt, QStringLiteral("Thing")),
        residue(kLibrary, "Logs/Other", ResidueKind::logs, CleanCore::ResidueConfidence::nameMatch, 4,
            std::nullopt, QStringLiteral("Other")),
    };
    auto groups = ResidueFilterRules::groupByOwner(withName);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].id, "unknown");
    EXPECT_EQ(groups[0].ownerName, "Thing");
    // The id is a key for the group and the optional stays empty, so code that wants a real
    // identifier has to ask ownerBundleID and not compare the id.
    EXPECT_FALSE(groups[0].ownerBundleID.has_value());
    EXPECT_EQ(groups[0].items.size(), 2u);

    const std::vector<ResidueItem> nameless { residue(kLibrary, "Logs/X", ResidueKind::logs,
        CleanCore::ResidueConfidence::nameMatch, 3, std::nullopt, std::nullopt) };
    groups = ResidueFilterRules::groupByOwner(nameless);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].ownerName, "unknown");
}

TEST(ResidueFilterRulesGrouping, GroupsFollowTheFileBrowserOrderOfOwnerNamesStably)
{
    struct Case {
        const char *what;
        std::vector<std::pair<QString, QString>> owners; // bundle id, name, in list order
        QStringList expectedNames;
        QStringList expectedIDs;
    };
    // The inputs are arranged so that simpler orders fail. By character code "Zoom" comes before
    // "arc", "App 10" before "App 2", and Ё before А. In the last case the identifiers stand in
    // reverse alphabetical order, so breaking a tie by identifier would swap the two groups.
    const std::vector<Case> cases {
        { "case only breaks ties", { { "us.zoom", "Zoom" }, { "company.arc", "arc" } }, { "arc", "Zoom" },
            { "company.arc", "us.zoom" } },
        { "digits by value", { { "a.10", "App 10" }, { "a.2", "App 2" } }, { "App 2", "App 10" },
            { "a.2", "a.10" } },
        { "Cyrillic by alphabet", { { "ru.ya", "Яндекс" }, { "ru.al", "Алиса" }, { "ru.yo", "Ёлка" } },
            { "Алиса", "Ёлка", "Яндекс" }, { "ru.al", "ru.yo", "ru.ya" } },
        { "same name, two identifiers: two groups in first-seen order",
            { { "com.two", "Notes" }, { "com.one", "Notes" } }, { "Notes", "Notes" },
            { "com.two", "com.one" } },
    };
    for (const Case &c : cases) {
        std::vector<ResidueItem> items;
        for (const auto &[id, name] : c.owners)
            items.push_back(strong(kLibrary, QStringLiteral("Caches/") + id, 1, id, name));
        const auto groups = ResidueFilterRules::groupByOwner(items);
        EXPECT_EQ(ownerNames(groups), c.expectedNames) << c.what;
        QStringList ids;
        for (const auto &group : groups)
            ids << group.id;
        EXPECT_EQ(ids, c.expectedIDs) << c.what;
    }
}

TEST(ResidueFilterRulesGrouping, OwnerKeysAreExactTexts)
{
    // Two spellings of one identifier that differ only in case are different owners.
    const std::vector<ResidueItem> items {
        strong(kLibrary, "Caches/com.Foo", 1, "com.Foo", "Foo"),
        strong(kLibrary, "Caches/com.foo", 1, "com.foo", "Foo"),
    };
    // Both items have the owner name "Foo", so two groups can come from nothing but the
    // identifiers.
    EXPECT_EQ(ResidueFilterRules::groupByOwner(items).size(), 2u);
}

TEST_F(ResidueFilterRulesTest, EachFilterGroupsItsOwnListAndShowsOrphansOnlyUnderAllAndOrphan)
{
    auto &model = makeModel();
    model.setResidues({
        strong(kLibrary, "Caches/com.arc", 10, "com.arc", "Arc"),
        orphan(kLibrary, "Preferences/com.gone.plist", 7, "com.gone"),
        byName(kLibrary, "Application Support/Zoom", 20, "us.zoom", "Zoom"),
        strong(kLibrary, "Caches/us.zoom", 5, "us.zoom", "Zoom"),
    });
    struct Case {
        ResidueFilter filter;
        QStringList groups;
        int linkedItems;
        bool showsOrphans;
        QString caption;
    };
    const std::vector<Case> cases {
        { ResidueFilter::all, { "Arc", "Zoom" }, 3, true, "3 связанных · 1 возможных" },
        { ResidueFilter::strong, { "Arc", "Zoom" }, 2, false,
            "Надёжное совпадение с идентификатором приложения" },
        { ResidueFilter::name, { "Zoom" }, 1, false, "Проверьте вручную" },
        { ResidueFilter::orphan, {}, 0, true, "Требуют вашего решения" },
    };
    for (const Case &c : cases) {
        const auto groups = ResidueFilterRules::visibleLinkedGroups(c.filter, model);
        EXPECT_EQ(ownerNames(groups), c.groups) << toText(c.filter).toStdString();
        // `all` and `strong` show the same two owners, so the names alone would not reveal a
        // missing filter inside the groups. The item count does: 3 against 2, since Zoom loses its
        // name match.
        int linked = 0;
        for (const auto &group : groups)
            linked += int(group.items.size());
        EXPECT_EQ(linked, c.linkedItems) << toText(c.filter).toStdString();
        EXPECT_EQ(ResidueFilterRules::showsOrphans(c.filter), c.showsOrphans);
        EXPECT_EQ(ResidueFilterRules::controlsCaption(c.filter, groups, 1), c.caption);
    }
    // Zoom's group under `all` keeps the model's order: the name match came first.
    const auto all = ResidueFilterRules::visibleLinkedGroups(ResidueFilter::all, model);
    EXPECT_EQ(names(all[1].items), (QStringList { "Zoom", "us.zoom" }));
}

TEST(ResidueFilterRulesTexts, CaptionUnderAllWithNothingFound)
{
    EXPECT_EQ(ResidueFilterRules::controlsCaption(ResidueFilter::all, {}, 0), "0 связанных · 0 возможных");
}

TEST(ResidueFilterRulesTexts, ListTitles)
{
    EXPECT_EQ(ResidueFilterRules::listTitle(ResidueFilter::all), "Найденные остатки");
    EXPECT_EQ(ResidueFilterRules::listTitle(ResidueFilter::strong), "Совпадения по Bundle ID");
    EXPECT_EQ(ResidueFilterRules::listTitle(ResidueFilter::name), "Совпадения по имени");
    EXPECT_EQ(ResidueFilterRules::listTitle(ResidueFilter::orphan), "Возможные остатки удалённых приложений");
}

TEST(ResidueFilterRulesTexts, NounsFollowTheRussianPluralRules)
{
    struct Case {
        qsizetype count;
        QString warning;
        QString objects;
    };
    // The last two digits decide. Endings 11 to 14 take the form for many; otherwise a last digit
    // of 1 takes the singular, 2 to 4 the form for few, and the rest the form for many. So 21
    // gives "объект" while 111, ending in 11, gives "объектов".
    const std::vector<Case> cases {
        { 0, "замечаний", "объектов" },
        { 1, "замечание", "объект" },
        { 2, "замечания", "объекта" },
        { 4, "замечания", "объекта" },
        { 5, "замечаний", "объектов" },
        { 11, "замечаний", "объектов" },
        { 12, "замечаний", "объектов" },
        { 14, "замечаний", "объектов" },
        { 21, "замечание", "объект" },
        { 22, "замечания", "объекта" },
        { 111, "замечаний", "объектов" },
    };
    for (const Case &c : cases) {
        const QString n = QString::number(c.count);
        EXPECT_EQ(ResidueFilterRules::warningsText(c.count),
            "Не удалось прочитать " + n + " " + c.warning + ". Часть остатков могла быть пропущена.");
        EXPECT_EQ(ResidueFilterRules::countLine(c.count, 0), n + " " + c.objects + " · 0 Б");
    }
    EXPECT_EQ(ResidueFilterRules::warningsText(3),
        "Не удалось прочитать 3 замечания. Часть остатков могла быть пропущена.");
    EXPECT_EQ(ResidueFilterRules::countLine(3, 1536), "3 объекта · 1,5 КБ");
}

TEST(ResidueFilterRulesTexts, SelectionSummaryCountsAndSumsTheTickedLeftovers)
{
    std::vector<ResidueItem> selected;
    EXPECT_EQ(ResidueFilterRules::selectionSummary(selected), "Выбрано: 0 объектов · 0 Б");
    struct Case {
        int count;
        QString expected;
    };
    // Leftovers of 512 bytes: 3 × 512 = 1536 is 1,5 КБ, 11 × 512 = 5632 is 5,5 КБ, 21 × 512 =
    // 10752 is 10,5 КБ. The counts also pass through the three noun forms.
    const std::vector<Case> cases {
        { 1, "Выбрано: 1 объект · 512 Б" },
        { 3, "Выбрано: 3 объекта · 1,5 КБ" },
        { 11, "Выбрано: 11 объектов · 5,5 КБ" },
        { 21, "Выбрано: 21 объект · 10,5 КБ" },
    };
    for (const Case &c : cases) {
        selected.clear();
        for (int i = 0; i < c.count; ++i)
            selected.push_back(strong(kLibrary, QStringLiteral("Caches/a%1").arg(i), 512, "a", "A"));
        EXPECT_EQ(ResidueFilterRules::selectionSummary(selected), c.expected);
    }
    // Sizes beyond 32 bits add up without overflow.
    selected = { strong(kLibrary, "Caches/big1", 3LL << 40, "a", "A"),
        strong(kLibrary, "Caches/big2", 3LL << 40, "a", "A") };
    // 3LL << 40 is 3 × 1024⁴ bytes, so the two make 6 ТБ. The LL matters: shifting a 32-bit int by
    // 40 places is undefined.
    EXPECT_EQ(ResidueFilterRules::selectionSummary(selected), "Выбрано: 2 объекта · 6 ТБ");
}

TEST_F(ResidueFilterRulesTest, LocationLineIsTheCategoryAndTheFolderWithHomeAsTilde)
{
    const QString library = home() + "/Library";
    EXPECT_EQ(ResidueFilterRules::locationLine(strong(library, "Caches/com.arc", 1, "com.arc", "Arc")),
        "Кэш · ~/Library/Caches");
    EXPECT_EQ(ResidueFilterRules::locationLine(strong(
                  library, "Application Support/Arc", 1, "com.arc", "Arc", ResidueKind::applicationSupport)),
        "Данные приложения · ~/Library/Application Support");
    // A path outside the home folder keeps its full form. In the three checks the line names the
    // folder that holds the leftover, not the leftover itself, and its first part comes from the
    // kind.
    EXPECT_EQ(ResidueFilterRules::locationLine(
                  strong("/Library", "LaunchAgents/x.plist", 1, "x", "X", ResidueKind::launchAgents)),
        "Автозагрузка · /Library/LaunchAgents");
}

TEST(ResidueFilterRulesSelection, GroupStateCountsOnlyTheGroupsOwnItems)
{
    OwnerResidueGroup group;
    group.id = "com.arc";
    group.ownerName = "Arc";
    group.items = { strong(kLibrary, "Caches/com.arc", 1, "com.arc", "Arc"),
        strong(kLibrary, "Preferences/com.arc.plist", 1, "com.arc", "Arc") };
    const QString a = group.items[0].id();
    const QString b = group.items[1].id();
    const QString other = kLibrary + "/Caches/us.zoom";
    struct Case {
        PathSet selected;
        SelectionState state;
        qsizetype count;
    };
    // { b, other } has as many paths as the group has items, yet it is mixed with a count of 1. {
    // a, b, other } has more and is still on with a count of 2. Comparing the sizes of the two
    // sets would not do; the group's items have to be looked up in the selection.
    const std::vector<Case> cases {
        { {}, SelectionState::off, 0 },
        { { other }, SelectionState::off, 0 },
        { { a }, SelectionState::mixed, 1 },
        { { b, other }, SelectionState::mixed, 1 },
        { { a, b }, SelectionState::on, 2 },
        { { a, b, other }, SelectionState::on, 2 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ResidueFilterRules::groupSelectionState(group, c.selected), c.state);
        EXPECT_EQ(ResidueFilterRules::selectedCount(group, c.selected), c.count);
    }
}

TEST(ResidueFilterRulesConfirmation, OrderedByOwnerThenPathWithOrphansPlacedByIdentifier)
{
    std::vector<ResidueItem> selected {
        strong(kLibrary, "Preferences/com.zoom.plist", 1, "us.zoom", "Zoom", ResidueKind::preferences),
        strong(kLibrary, "Caches/us.zoom", 1, "us.zoom", "Zoom"),
        orphan(kLibrary, "Preferences/com.gone.plist", 1, "com.gone"),
        strong(kLibrary, "Caches/com.arc", 1, "com.arc", "arc"),
        orphan(kLibrary, "Containers/Zz", 1, "Zz", ResidueKind::containers),
    };
    // Sorts in place by the owner's name, or by the identifier where there is no owner. Zoom's
    // pair shows that the whole path breaks the tie: "Caches/us.zoom" goes before
    // "Preferences/com.zoom.plist", although by file name "com.zoom.plist" would be first.
    ResidueFilterRules::sortForConfirmation(selected);
    // "com.gone" sorts among the owner names (after "arc"), "Zz" after "Zoom"; Zoom's two items by path.
    EXPECT_EQ(
        names(selected), (QStringList { "com.arc", "com.gone.plist", "us.zoom", "com.zoom.plist", "Zz" }));
}

TEST(ResidueFilterRulesConfirmation, OnlyOwnerNamesThatAreTheSameTextFallBackToThePath)
{
    // "Café" precomposed and with a combining accent collate as the same but are different texts.
    const QString composed = QStringLiteral("Caf\u00e9");
    const QString decomposed = QStringLiteral("Cafe\u0301");
    // The cases below mean something only while the comparison calls the two spellings equal. If
    // it ranked them, the results would show name order and not the handling of ties.
    ASSERT_EQ(CleanCore::TextRules::localizedStandardCompare(composed, decomposed), 0);
    struct Case {
        const char *what;
        std::vector<ResidueItem> selected;
        QStringList expected;
    };
    // In the second case the composed name holds places 0 and 1, and "m.one" and "z.one" change
    // places within them; "a.two" stays at place 2 although its path is the smallest. One
    // comparison that turns to the path for identical names alone cannot express this for
    // std::sort: "a.two" would tie with both others while they do not tie with each other.
    const std::vector<Case> cases {
        { "two spellings keep their order although the paths are the other way round",
            { strong(kLibrary, "Caches/z.one", 1, "com.one", composed),
                strong(kLibrary, "Caches/a.two", 1, "com.two", decomposed) },
            { "z.one", "a.two" } },
        { "the same spelling is ordered by path among the places it holds",
            { strong(kLibrary, "Caches/z.one", 1, "com.one", composed),
                strong(kLibrary, "Caches/m.one", 1, "com.one", composed),
                strong(kLibrary, "Caches/a.two", 1, "com.two", decomposed) },
            { "m.one", "z.one", "a.two" } },
        { "the same text by path, whatever the identifiers",
            { strong(kLibrary, "Caches/b", 1, "com.b", "Same"),
                strong(kLibrary, "Caches/a", 1, "com.a", "Same") },
            { "a", "b" } },
    };
    for (const Case &c : cases) {
        std::vector<ResidueItem> selected = c.selected;
        ResidueFilterRules::sortForConfirmation(selected);
        EXPECT_EQ(names(selected), c.expected) << c.what;
    }
}

TEST(ResidueFilterRulesConfirmation, LinesDescribeEachLeftoverWithFreshIDs)
{
    const std::vector<ResidueItem> selected {
        orphan(kLibrary, "Preferences/com.gone.plist", 2048, "com.gone"),
        strong(kLibrary, "Caches/com.arc", 512, "com.arc", "Arc"),
    };
    // The lines are sorted on the way: the orphan goes in first and comes out second, because
    // "Arc" sorts before "com.gone".
    const auto lines = ResidueFilterRules::confirmationLines(selected);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].icon, "internaldrive");
    EXPECT_EQ(lines[0].title, "com.arc");
    EXPECT_EQ(lines[0].detail, "Кэш · Arc");
    EXPECT_EQ(lines[0].trailing, "512 Б");
    EXPECT_EQ(lines[1].icon, "slider.horizontal.3");
    EXPECT_EQ(lines[1].title, "com.gone.plist");
    // An orphan has no owner name, so a fixed phrase takes its place after the category.
    EXPECT_EQ(lines[1].detail, "Настройки · Возможный остаток удалённого приложения");
    EXPECT_EQ(lines[1].trailing, "2 КБ");

    const auto again = ResidueFilterRules::confirmationLines(selected);
    EXPECT_NE(lines[0].id, lines[1].id);
    // The ids are made anew with each call, so the same leftover has another id the next time.
    // Code that has to recognise a line across calls cannot go by it.
    EXPECT_NE(lines[0].id, again[0].id);
    EXPECT_FALSE(lines[0].id.isNull());
}

TEST(ResidueFilterRulesIcon, TheFirstApplicationWithExactlyThatIdentifierGivesTheIcon)
{
    const std::vector<CleanCore::InstalledApp> apps {
        app("/Applications/Old Arc.app", "Old Arc", "com.arc"),
        app("/Applications/Arc.app", "Arc", "com.arc"),
        app("/Applications/Zoom.app", "Zoom", "us.zoom"),
    };
    // No identifier, an unknown one and one in another letter case all give a null pointer, so the
    // caller has to test the result before using it.
    EXPECT_EQ(ResidueFilterRules::iconOwner(std::nullopt, apps), nullptr);
    EXPECT_EQ(ResidueFilterRules::iconOwner(QStringLiteral("com.gone"), apps), nullptr);
    EXPECT_EQ(ResidueFilterRules::iconOwner(QStringLiteral("COM.ARC"), apps), nullptr);
    ASSERT_NE(ResidueFilterRules::iconOwner(QStringLiteral("com.arc"), apps), nullptr);
    // Two applications carry com.arc. The one that stands first in the list wins, although the
    // other one's name is the one the leftovers would show.
    EXPECT_EQ(
        ResidueFilterRules::iconOwner(QStringLiteral("com.arc"), apps)->path(), "/Applications/Old Arc.app");
    EXPECT_EQ(ResidueFilterRules::iconOwner(QStringLiteral("us.zoom"), apps)->name(), "Zoom");
}
