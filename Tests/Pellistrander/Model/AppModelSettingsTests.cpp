/*
 * Checks how AppModel takes its settings from the store, what it falls back to when a value is
 * absent or unusable, and when its setters write back. A test first prepares the home folder and
 * the stored keys through the fixture, then calls makeModel(), and last compares the getters with
 * the store. That order matters, because the values under test are those already stored when the
 * model is made. A further makeModel() plays the part of a restart and shows what survives.
 */
#include <AppModelFixture.h>
#include <PublishedValueSpy.h>
#include <TableCases.h>

#include <PathSafety.h>

#include <QSignalSpy>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace ModelTesting;
using namespace Pellistrander;

namespace {

struct SettingReading {
    const char *name;
    QVariant stored; // invalid: nothing stored
    int expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SettingReading. Without it a failed row would be printed as raw bytes.
void PrintTo(const SettingReading &reading, std::ostream *os)
{
    CaseFields(os, reading.name).field("stored", reading.stored).field("expected", reading.expected);
}

// INSTANTIATE_TEST_SUITE_P ties a table to a suite name, so each setting needs a class of its own.
// With one shared class both tables would run through both tests.
class ThresholdReading : public AppModelTest, public ::testing::WithParamInterface<SettingReading> { };
class MinSizeReading : public AppModelTest, public ::testing::WithParamInterface<SettingReading> { };

} // namespace

TEST_P(ThresholdReading, UsesOnlyAStoredIntegerAmongTheOptions)
{
    // An invalid variant skips the write, so the row called absent tests a key that does not
    // exist, not a key holding a null value.
    if (GetParam().stored.isValid())
        writeSetting(QStringLiteral("oldThresholdDays"), GetParam().stored);
    AppModel &model = makeModel();
    EXPECT_EQ(model.oldThresholdDays(), GetParam().expected);
    // Reading never writes back.
    EXPECT_EQ(readSetting(QStringLiteral("oldThresholdDays")), GetParam().stored);
}

// Only a whole number from the option list is taken. 120 is a number but no option, and the text
// 180, the fraction 180.5 and true are not converted, so these give 365, while 730 and 90 come
// through.
INSTANTIATE_TEST_SUITE_P(Settings, ThresholdReading,
    ::testing::Values(SettingReading { "absent", QVariant(), 365 },
        SettingReading { "120", QVariant(120), 365 },
        SettingReading { "text180", QVariant(QStringLiteral("180")), 365 },
        SettingReading { "730", QVariant(730), 730 }, SettingReading { "90", QVariant(90), 90 },
        SettingReading { "fraction", QVariant(180.5), 365 },
        SettingReading { "boolean", QVariant(true), 365 }),
    CaseName());

TEST_P(MinSizeReading, FallsBackToOneMegabyte)
{
    if (GetParam().stored.isValid())
        writeSetting(QStringLiteral("duplicateMinSizeMB"), GetParam().stored);
    AppModel &model = makeModel();
    EXPECT_EQ(model.duplicateMinSizeMB(), GetParam().expected);
    // The search settings carry bytes, so a fallback must reach them too: 50 MB becomes 50 *
    // 1048576 = 52428800. Casting before the multiplication keeps it in 64 bits.
    EXPECT_EQ(model.currentDuplicateSettings().minSizeBytes, qint64(GetParam().expected) * 1048576);
}

// 0, 2 and 1000 are not among the sizes offered and fall back to 1. Unlike the threshold, a text
// is converted here: the string 50 is read as 50.
INSTANTIATE_TEST_SUITE_P(Settings, MinSizeReading,
    ::testing::Values(SettingReading { "absent", QVariant(), 1 }, SettingReading { "0", QVariant(0), 1 },
        SettingReading { "2", QVariant(2), 1 }, SettingReading { "1000", QVariant(1000), 1 },
        SettingReading { "50", QVariant(50), 50 }, SettingReading { "100", QVariant(100), 100 },
        SettingReading { "text50", QVariant(QStringLiteral("50")), 50 }),
    CaseName());

using AppModelSettings = AppModelTest;

TEST_F(AppModelSettings, NothingStoredGivesTheDefaultsAndTheExistingDefaultFolders)
{
    makeFolder(QStringLiteral("Music"));
    makeFolder(QStringLiteral("Downloads"));
    writeFile(QStringLiteral("Desktop"), "not a folder");

    AppModel &model = makeModel();
    EXPECT_FALSE(model.hasCompletedOnboarding());
    EXPECT_EQ(model.oldThresholdDays(), 365);
    EXPECT_EQ(model.duplicateMinSizeMB(), 1);
    EXPECT_FALSE(model.duplicateIncludeHidden());
    // Downloads comes before Music although Music was made first, so the order is not that of
    // creation. Desktop is left out because it is a plain file.
    EXPECT_EQ(model.duplicateFolders(),
        (QStringList { CleanCore::PathSafety::canonical(homePath(QStringLiteral("Downloads"))),
            CleanCore::PathSafety::canonical(homePath(QStringLiteral("Music"))) }));
    EXPECT_EQ(model.section(), AppSection::overview);
    EXPECT_FALSE(model.alert());
    EXPECT_FALSE(hasSetting(QStringLiteral("duplicateFolders")));
}

TEST_F(AppModelSettings, DefaultFoldersFollowTheDesktopsUserDirectories)
{
    // A Russian desktop: the English folders exist too, but are not the user's folders.
    writeFile(QStringLiteral(".config/user-dirs.dirs"),
        "XDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n"
        "XDG_DOWNLOAD_DIR=\"$HOME/Загрузки\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/Документы\"\n"
        "XDG_MUSIC_DIR=\"$HOME/\"\n");
    const QString downloads = makeFolder(QStringLiteral("Загрузки"));
    const QString documents = makeFolder(QStringLiteral("Документы"));
    makeFolder(QStringLiteral("Downloads"));
    // The music entry above names the home folder itself. The expected list holds ~/Music instead,
    // so such an entry must not put the whole home into the duplicate search.
    const QString music = makeFolder(QStringLiteral("Music"));

    AppModel &model = makeModel();
    EXPECT_EQ(model.duplicateFolders(),
        (QStringList { CleanCore::PathSafety::canonical(downloads),
            CleanCore::PathSafety::canonical(documents), CleanCore::PathSafety::canonical(music) }));
    // The access rows differ from the folder list: the desktop has a row although its folder was
    // never made, and the paths are compared as spelled, without canonical().
    const auto &rows = model.folderAccessRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].path, downloads);
    EXPECT_EQ(rows[1].path, documents);
    EXPECT_EQ(rows[2].path, homePath(QStringLiteral("Рабочий стол")));
}

TEST_F(AppModelSettings, BooleansAreRead)
{
    writeSetting(QStringLiteral("hasCompletedOnboarding"), true);
    writeSetting(QStringLiteral("duplicateIncludeHidden"), true);
    AppModel &model = makeModel();
    EXPECT_TRUE(model.hasCompletedOnboarding());
    EXPECT_TRUE(model.duplicateIncludeHidden());
}

TEST_F(AppModelSettings, StoredEmptyFolderListMeansNoFolders)
{
    // With an existing default folder, a model that took the empty list for a missing one would
    // return Downloads and fail.
    makeFolder(QStringLiteral("Downloads"));
    writeSetting(QStringLiteral("duplicateFolders"), QStringList {});
    EXPECT_TRUE(makeModel().duplicateFolders().isEmpty());
}

TEST_F(AppModelSettings, StoredFoldersKeepTheirSpellingAndDropRepeatsAndMissingFolders)
{
    const QString photos = makeFolder(QStringLiteral("Photos"));
    QFile::link(photos, homePath(QStringLiteral("PhotosLink")));
    const QString work = makeFolder(QStringLiteral("Work"));
    // The link stands before its target, so the link's spelling wins and Photos is dropped as a
    // repeat. Gone does not exist, and Work loses its trailing slash, which leaves two of the four
    // entries.
    writeSetting(QStringLiteral("duplicateFolders"),
        QStringList { homePath(QStringLiteral("PhotosLink")), homePath(QStringLiteral("Gone")), photos,
            work + QStringLiteral("/") });

    AppModel &model = makeModel();
    EXPECT_EQ(model.duplicateFolders(), (QStringList { homePath(QStringLiteral("PhotosLink")), work }));
    // The stored list keeps the missing folder until the next write.
    EXPECT_EQ(readSetting(QStringLiteral("duplicateFolders")).toStringList().size(), 4);
}

TEST_F(AppModelSettings, FolderListThatIsNotTextsGivesTheDefaults)
{
    const QString downloads = CleanCore::PathSafety::canonical(makeFolder(QStringLiteral("Downloads")));
    // A list is refused as a whole: in the last value one number is enough to lose the text /tmp
    // beside it.
    for (const QVariant &stored : { QVariant(QStringLiteral("/tmp")), QVariant(QVariantList { 1, 2 }),
             QVariant(QVariantList { QStringLiteral("/tmp"), 3 }) }) {
        writeSetting(QStringLiteral("duplicateFolders"), stored);
        EXPECT_EQ(makeModel().duplicateFolders(), QStringList { downloads })
            << stored.toString().toStdString();
    }
}

TEST_F(AppModelSettings, SameThresholdNotifiesButWritesNothingAndKeepsTheSelection)
{
    AppModel &model = makeModel();
    model.setSelectedAppPaths(PathSet { QStringLiteral("/a.app") });
    QSignalSpy thresholdSpy(&model, &AppModel::oldThresholdDaysChanged);
    QSignalSpy selectionSpy(&model, &AppModel::selectedAppPathsChanged);

    // 365 is already the value in force. The signal still fires, but clearing the selection here
    // would lose the user's ticks for nothing.
    model.setOldThresholdDays(365);
    EXPECT_EQ(thresholdSpy.count(), 1);
    EXPECT_EQ(selectionSpy.count(), 0);
    EXPECT_TRUE(model.selectedAppPaths().contains(QStringLiteral("/a.app")));
    EXPECT_FALSE(hasSetting(QStringLiteral("oldThresholdDays")));

    model.setOldThresholdDays(90);
    EXPECT_EQ(thresholdSpy.count(), 2);
    EXPECT_TRUE(model.selectedAppPaths().isEmpty());
    EXPECT_EQ(readSetting(QStringLiteral("oldThresholdDays")).toInt(), 90);
}

TEST_F(AppModelSettings, ThresholdOutsideTheOptionsIsKeptAndStoredButNotReadBack)
{
    AppModel &model = makeModel();
    // The setter does not compare with the options, only the reader does. So 45 holds for this
    // model and reaches the store, and the next model rejects it and starts from 365.
    model.setOldThresholdDays(45);
    EXPECT_EQ(model.oldThresholdDays(), 45);
    EXPECT_EQ(model.oldThresholdTitle(), QStringLiteral("45 дн."));
    EXPECT_EQ(readSetting(QStringLiteral("oldThresholdDays")).toInt(), 45);
    EXPECT_EQ(makeModel().oldThresholdDays(), 365);
}

TEST_F(AppModelSettings, DuplicateSettingsAreWrittenOnlyWhenTheyChange)
{
    AppModel &model = makeModel();
    QSignalSpy sizeSpy(&model, &AppModel::duplicateMinSizeMBChanged);
    QSignalSpy hiddenSpy(&model, &AppModel::duplicateIncludeHiddenChanged);

    model.setDuplicateMinSizeMB(1);
    model.setDuplicateIncludeHidden(false);
    EXPECT_EQ(sizeSpy.count(), 1);
    EXPECT_EQ(hiddenSpy.count(), 1);
    EXPECT_FALSE(hasSetting(QStringLiteral("duplicateMinSizeMB")));
    EXPECT_FALSE(hasSetting(QStringLiteral("duplicateIncludeHidden")));

    model.setDuplicateMinSizeMB(50);
    model.setDuplicateIncludeHidden(true);
    EXPECT_EQ(readSetting(QStringLiteral("duplicateMinSizeMB")).toInt(), 50);
    EXPECT_EQ(readSetting(QStringLiteral("duplicateIncludeHidden")), QVariant(true));

    AppModel &again = makeModel();
    EXPECT_EQ(again.duplicateMinSizeMB(), 50);
    EXPECT_TRUE(again.duplicateIncludeHidden());
}

TEST_F(AppModelSettings, EveryAssignmentNotifiesAlsoWhenTheValueIsEqual)
{
    AppModel &model = makeModel();
    PublishedValueSpy changed(model);
    QSignalSpy trashing(&model, &AppModel::isTrashingChanged);
    QSignalSpy section(&model, &AppModel::sectionChanged);
    // All three values equal the current ones. The third setter has no spy of its own and shows
    // only in the total of 3.
    model.setIsTrashing(false);
    model.setSection(AppSection::overview);
    model.setSelectedDuplicatePaths({});
    EXPECT_EQ(trashing.count(), 1);
    EXPECT_EQ(section.count(), 1);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(AppModelSettings, DamagedSettingsFileGivesTheDefaults)
{
    QFile file(m_settingsPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The object breaks off after a complete pair. 730 is a valid option, so a reader that kept
    // what it had parsed before the error would return 730 instead of 365.
    file.write("{ \"oldThresholdDays\": 730, ");
    file.close();
    EXPECT_EQ(makeModel().oldThresholdDays(), 365);
}

TEST_F(AppModelSettings, ASettingsFileThatIsNoRegularFileGivesTheDefaultsWithoutWaiting)
{
    // A FIFO would block an ordinary open until a writer came; a device like /dev/zero would never end.
    // The device is a node of our own (1, 5 is /dev/zero), so that a faulty write cannot reach a real one.
    const QByteArray device = QFile::encodeName(m_root.path() + QStringLiteral("/zero"));
    // Making a device node usually needs a privilege. Without it haveDevice is false, and the link
    // case is reported as a failure instead of passing untested.
    const bool haveDevice = ::mknod(device.constData(), S_IFCHR | 0666, makedev(1, 5)) == 0;
    struct Case {
        const char *name;
        std::function<bool(const QByteArray &)> make;
        bool replacedOnWrite;
    };
    const Case cases[] = {
        { "fifo", [](const QByteArray &path) { return ::mkfifo(path.constData(), 0644) == 0; }, true },
        { "link to a device",
            [&](const QByteArray &path) {
                return haveDevice && ::symlink(device.constData(), path.constData()) == 0;
            },
            true },
        { "folder", [](const QByteArray &path) { return ::mkdir(path.constData(), 0755) == 0; }, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous pass left. unlink removes a file, a FIFO or a link and rmdir an
        // empty folder; the call that does not fit simply fails, so neither result is checked.
        const QByteArray path = QFile::encodeName(m_settingsPath);
        ::unlink(path.constData());
        ::rmdir(path.constData());
        if (!c.make(path)) {
            ADD_FAILURE() << "cannot make the case here: " << std::strerror(errno);
            continue;
        }
        AppModel &model = makeModel();
        EXPECT_EQ(model.oldThresholdDays(), 365);
        EXPECT_FALSE(model.hasCompletedOnboarding());

        // A change is a new regular file in its place; the link is replaced, never written through,
        // and a folder stays (nothing is deleted).
        model.setOldThresholdDays(730);
        struct stat info { };
        // lstat looks at the path itself. stat would follow a link and describe the device behind
        // it, hiding whether the link was replaced.
        ASSERT_EQ(::lstat(path.constData(), &info), 0);
        EXPECT_EQ(S_ISREG(info.st_mode), c.replacedOnWrite);
        if (c.replacedOnWrite) {
            EXPECT_EQ(readSetting(QStringLiteral("oldThresholdDays")).toInt(), 730);
        }
    }
    struct stat node { };
    ASSERT_EQ(::lstat(device.constData(), &node), 0);
    EXPECT_TRUE(S_ISCHR(node.st_mode));
}

TEST(AppSectionText, OrderAndParsing)
{
    QStringList texts;
    for (AppSection section : allAppSections())
        texts.append(toText(section));
    EXPECT_EQ(texts, (QStringList { "overview", "applications", "residue", "duplicates", "journal" }));
    EXPECT_EQ(appSectionFromText(QStringLiteral("duplicates")), AppSection::duplicates);
    // Parsing is case-sensitive: a capital letter gives an empty optional.
    EXPECT_FALSE(appSectionFromText(QStringLiteral("Overview")));
    EXPECT_FALSE(appSectionFromText(QString()));
}

TEST_F(AppModelSettings, FixedOptions)
{
    AppModel &model = makeModel();
    ASSERT_EQ(model.ageOptions().size(), 4u);
    EXPECT_EQ(model.ageOptions()[0], (AgeOption { 90, QStringLiteral("3 месяца") }));
    EXPECT_EQ(model.ageOptions()[3], (AgeOption { 730, QStringLiteral("2 года") }));
    EXPECT_EQ(model.duplicateSizeOptions(), (std::vector<int> { 1, 5, 10, 50, 100 }));
    EXPECT_EQ(model.oldThresholdTitle(), QStringLiteral("1 год"));
}
