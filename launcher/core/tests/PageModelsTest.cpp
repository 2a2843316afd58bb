/*
 * Checks the launcher's page models without a GUI, by setting their fields and calling their
 * methods as a window would. The first tests cover the main window, the game options and the game
 * type choice alone; the later ones cover the server page that joins them. Those build a map list
 * from text, set up a page from it, pick a game type and a map row, and then read the launch
 * settings or start the server. Order matters there, because a change of game type refills the map
 * rows and drops the selection. Tests that start the server hold an EngineCapture and compare the
 * command lines it collected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EngineCapture.h"
#include "GameOptionsModel.h"
#include "GameTypePageModel.h"
#include "MainWindowModel.h"
#include "ServerPageModel.h"

namespace {

// A map list with the given names per game type (1..3), in file order.
std::unique_ptr<MapList> Maps(const std::vector<std::string>& dm, const std::vector<std::string>& tdm,
                              const std::vector<std::string>& ah)
{
    // Builds map list text and sends it through the real parser. Maps({"d"}, {}, {"a"}) gives the
    // blocks deathmatch { mapname "d" } and artefacthunt { mapname "a" }, each on its own line.
    std::string file;
    // Both arrays run in game type order, so index t stands for game type t + 1.
    const char* words[] = {"deathmatch", "teamdeathmatch", "artefacthunt"};
    const std::vector<std::string>* lists[] = {&dm, &tdm, &ah};
    for (int t = 0; t < 3; ++t) {
        // An empty list writes no block at all, which is how a test makes a game type without
        // maps.
        if (lists[t]->empty())
            continue;
        file += std::string(words[t]) + " {";
        for (const std::string& n : *lists[t])
            file += " mapname \"" + n + "\"";
        file += " }\n";
    }
    auto maps = std::make_unique<MapList>();
    ParseMapList(file.data(), file.size(), maps.get());
    return maps;
}

// Callers often pass a temporary list that is destroyed once the page is returned. Later
// PickGameType calls still need the names, so these tests hold only while the page does not depend
// on the list after SetUp.
std::unique_ptr<ServerPageModel> SetUpPage(const MapList& maps)
{
    auto page = std::make_unique<ServerPageModel>();
    page->SetUp(maps);
    return page;
}

}  // namespace

TEST(MainWindowModel, StartsOnTheServerPageWithEmptySettings)
{
    MainWindowModel window;
    EXPECT_EQ(window.activePage, PAGE_SERVER);
    EXPECT_TRUE(window.IsPageShown(PAGE_SERVER));
    EXPECT_FALSE(window.IsPageShown(PAGE_CLIENT));
    const LauncherOptions options = window.GetLauncherOptions();
    EXPECT_EQ(options.playerName, "");
    EXPECT_FALSE(options.dontCatchInput);
}

// Each case runs a series of selections on a new window. Numbers other than 0 and 1 must leave the
// page as it was: {1, 2} stays on the client page and {-1} on the initial server page.
TEST(MainWindowModel, SelectPageShowsExactlyTheSelectedPage)
{
    struct Case {
        std::vector<int> selections;
        int shown;
    };
    const Case cases[] = {
        {{1}, PAGE_CLIENT},    {{1, 0}, PAGE_SERVER}, {{1, 0, 1, 1, 0, 1}, PAGE_CLIENT},
        {{1, 2}, PAGE_CLIENT}, {{-1}, PAGE_SERVER},   {{0, 7}, PAGE_SERVER},
    };
    for (const Case& c : cases) {
        MainWindowModel window;
        for (int s : c.selections)
            window.SelectPage(s);
        EXPECT_EQ(window.activePage, c.shown);
        // Two bools that differ mean that one page is shown and the other hidden, never both or
        // neither.
        EXPECT_NE(window.IsPageShown(PAGE_SERVER), window.IsPageShown(PAGE_CLIENT));
    }
}

TEST(MainWindowModel, LauncherOptionsAreReadAtTheMomentOfTheCall)
{
    MainWindowModel window;
    // The fields are written directly, with no call to announce the change, so GetLauncherOptions
    // has to read them when it is called.
    window.playerName = std::string(40, 'x');
    window.dontCatchInput = true;
    const LauncherOptions options = window.GetLauncherOptions();
    EXPECT_EQ(options.playerName, std::string(40, 'x')) << "the whole name, not only 32";
    EXPECT_TRUE(options.dontCatchInput);
}

TEST(GameOptionsModel, DefaultsAreThoseOfSetUp)
{
    GameOptionsModel options;
    EXPECT_EQ(options.fragLimitText, "0");
    EXPECT_EQ(options.timeLimitText, "0");
    // The value is 100 although the control starts disabled. Enabled flags and values are
    // independent, and the value still reaches the command line.
    EXPECT_EQ(options.friendlyFire, 100);
    EXPECT_EQ(options.friendlyFireLabel, "100%");
    EXPECT_EQ(options.ArtefactCount(), 10);
    EXPECT_EQ(options.artefactDelayText, "0");
    EXPECT_EQ(options.artefactStayText, "5");
    EXPECT_TRUE(options.fragLimitEnabled);
    EXPECT_FALSE(options.friendlyFireEnabled);
    EXPECT_FALSE(options.artefactEnabled);
}

TEST(GameOptionsModel, EnablingFollowsTheGameTypeAndKeepsValues)
{
    struct Case {
        int gameType;
        bool fragLimit, friendlyFire, artefacts;
    };
    const Case cases[] = {
        {1, true, false, false},
        {2, true, true, false},
        {3, false, true, true},
    };
    for (const Case& c : cases) {
        GameOptionsModel options;
        // A value other than the default "0", so that a reset by EnableForGameType would show.
        options.fragLimitText = "25";
        options.EnableForGameType(c.gameType);
        EXPECT_EQ(options.fragLimitEnabled, c.fragLimit) << c.gameType;
        EXPECT_EQ(options.friendlyFireEnabled, c.friendlyFire) << c.gameType;
        EXPECT_EQ(options.artefactEnabled, c.artefacts) << c.gameType;
        EXPECT_EQ(options.fragLimitText, "25") << "disabling keeps the content";
        // Numbers outside 1..3 change nothing.
        options.EnableForGameType(0);
        options.EnableForGameType(4);
        EXPECT_EQ(options.fragLimitEnabled, c.fragLimit);
        EXPECT_EQ(options.artefactEnabled, c.artefacts);
    }
}

TEST(GameOptionsModel, SliderLabelIsThePositionWithAPercentSign)
{
    struct Case {
        int position, stored;
        const char* label;
    };
    // The last two cases lie outside 0..200 and are clamped before the label is made: 999 is
    // stored as 200 and reads "200%".
    const Case cases[] = {{0, 0, "0%"}, {150, 150, "150%"}, {200, 200, "200%"}, {-5, 0, "0%"}, {999, 200, "200%"}};
    for (const Case& c : cases) {
        GameOptionsModel options;
        options.SetFriendlyFire(c.position);
        EXPECT_EQ(options.friendlyFire, c.stored);
        EXPECT_EQ(options.friendlyFireLabel, c.label);
    }
}

// Entry e stands for 5 * (e + 1), so entries 0..7 give 5..40. The blank in " 5" matters to a box
// that sorts by text: a blank sorts before digits, while a plain "5" would land after "40".
TEST(GameOptionsModel, ArtefactCountEntriesStoreTheirNumbersAndSortNumerically)
{
    std::vector<std::string> texts;
    for (int e = 0; e < ARTEFACT_COUNT_ENTRIES; ++e) {
        texts.push_back(GameOptionsModel::ArtefactCountEntryText(e));
        EXPECT_EQ(GameOptionsModel::ArtefactCountEntryValue(e), 5 * (e + 1));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{" 5", "10", "15", "20", "25", "30", "35", "40"}));
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end())) << "a sorted box keeps numeric order";
}

// The box has an edit field: a chosen entry gives its stored number, a typed number counts as
// an edit box's would, and only a field without a number gives -1.
TEST(GameOptionsModel, ArtefactCountIsTheChosenEntryOrTheTypedNumber)
{
    struct Case {
        int selection;
        const char* text;
        int count;
    };
    // The text wins where it differs from the entry: selection 1 stores 10, but "15" typed over it
    // counts as 15. Selection 9 names no entry, so only the text is read. Text without a number
    // gives -1 here, where ParseOptionNumber gives 0.
    const Case cases[] = {
        {7, "40", 40},      {0, " 5", 5}, {-1, "15", 15},   {1, "15", 15},  // typed over an entry
        {-1, " 7 more", 7}, {-1, "", -1}, {-1, "many", -1}, {-1, "99999999999", INT32_MAX},
        {9, "10", 10},      {9, "", -1},
    };
    for (const Case& c : cases) {
        GameOptionsModel options;
        options.artefactCountSelection = c.selection;
        options.artefactCountText = c.text;
        EXPECT_EQ(options.ArtefactCount(), c.count) << c.selection << " \"" << c.text << '"';
    }
}

TEST(GameOptionsModel, OptionTextsBecomeNumbersClampedTo32Bits)
{
    struct Case {
        const char* text;
        int value;
    };
    // Leading blanks and one sign are accepted, and reading stops at the first character that is
    // not a digit. So "12abc" is 12, but " - 5" is 0 because a blank follows the sign. Numbers too
    // large for an int stop at the nearest limit instead of wrapping.
    const Case cases[] = {
        {"", 0},
        {"0", 0},
        {"20", 20},
        {"007", 7},
        {"  42", 42},
        {"\t-15", -15},
        {"+8", 8},
        {"12abc", 12},
        {"abc", 0},
        {"-", 0},
        {" - 5", 0},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseOptionNumber(c.text), c.value) << c.text;
}

TEST(GameTypePageModel, PicksOnlyAnEnabledChoiceThatIsNotSetAlready)
{
    GameTypePageModel page;
    EXPECT_EQ(page.chosenGameType, 1);
    EXPECT_FALSE(page.dedicated);
    EXPECT_FALSE(page.PickGameType(1)) << "already set";
    EXPECT_TRUE(page.PickGameType(2));
    // Disabled before the pick, since type 3 would otherwise be a valid change from type 1.
    page.EnableChoice(3, false);
    EXPECT_FALSE(page.PickGameType(3)) << "disabled";
    EXPECT_FALSE(page.PickGameType(0));
    EXPECT_FALSE(page.PickGameType(4));
    page.CheckGameType(2);
    EXPECT_EQ(page.chosenGameType, 2);
    page.CheckGameType(5);
    EXPECT_EQ(page.chosenGameType, 2) << "numbers outside 1..3 change nothing";
}

TEST(ServerPageModel, SetUpDisablesGameTypesWithoutMapsAndPicksTheFirstWithMaps)
{
    struct Case {
        bool dm, tdm, ah;
        int current;
    };
    // All eight combinations of types with and without maps. The lowest type that has maps becomes
    // current: {false, true, true} gives 2. With no maps at all the page stays on type 1, with
    // every choice disabled and no rows shown.
    const Case cases[] = {
        {true, true, true, 1},   {false, true, true, 2},   {false, false, true, 3}, {true, false, true, 1},
        {false, true, false, 2}, {false, false, false, 1}, {true, false, false, 1}, {true, true, false, 1},
    };
    for (const Case& c : cases) {
        const auto maps = Maps(c.dm ? std::vector<std::string>{"d"} : std::vector<std::string>{},
                               c.tdm ? std::vector<std::string>{"t"} : std::vector<std::string>{},
                               c.ah ? std::vector<std::string>{"a"} : std::vector<std::string>{});
        const auto page = SetUpPage(*maps);
        const bool has[] = {c.dm, c.tdm, c.ah};
        for (int t = 1; t <= 3; ++t)
            EXPECT_EQ(page->gameTypePage.IsChoiceEnabled(t), has[t - 1]) << c.current << " type " << t;
        EXPECT_EQ(page->gameType, c.current);
        EXPECT_EQ(page->gameTypePage.chosenGameType, c.current);
        EXPECT_EQ(page->gameOptions.artefactEnabled, c.current == 3);
        EXPECT_EQ(page->selectedMap, -1);
        EXPECT_FALSE(page->startServerEnabled);
        EXPECT_EQ(page->shownSubPage, SUBPAGE_GAME_TYPE);
        EXPECT_EQ(page->shownMaps.size(), has[c.current - 1] ? 1u : 0u);
    }
}

TEST(ServerPageModel, ShownMapsAreSortedIgnoringCase)
{
    // Plain byte order would put "Beta2" before "alpha", as capitals come first. Ignoring case,
    // "beta" precedes "Beta2" because it is the shorter prefix.
    const auto page = SetUpPage(*Maps({"beta", "Alpha", "gamma", "alpha", "Beta2"}, {}, {}));
    EXPECT_EQ(page->shownMaps, (std::vector<std::string>{"Alpha", "alpha", "beta", "Beta2", "gamma"}));
}

TEST(ServerPageModel, StartServerFollowsTheSelectionButNotTheGameType)
{
    EngineCapture capture;
    const auto page = SetUpPage(*Maps({"d1", "d2"}, {"t1"}, {}));
    // The page has maps but no selected row yet, and that alone is enough to start nothing.
    EXPECT_EQ(page->StartServer(LauncherOptions{}), LaunchOutcome::NothingToStart);

    page->SelectMap(1);
    EXPECT_TRUE(page->startServerEnabled);
    page->SelectMap(-1);
    EXPECT_FALSE(page->startServerEnabled);
    page->SelectMap(5);
    EXPECT_FALSE(page->startServerEnabled) << "no such row";
    // Selects a valid row again, so that the button is enabled when the game type changes below.
    page->SelectMap(0);

    page->PickGameType(2);
    EXPECT_EQ(page->gameType, 2);
    EXPECT_EQ(page->shownMaps, std::vector<std::string>{"t1"});
    EXPECT_EQ(page->selectedMap, -1);
    EXPECT_TRUE(page->startServerEnabled) << "a change of game type leaves the button";
    // The enabled button does not prove that a map is selected, so StartServer has to check the
    // selection itself.
    EXPECT_EQ(page->StartServer(LauncherOptions{}), LaunchOutcome::NothingToStart) << "pressed without a map: nothing";
    EXPECT_TRUE(EngineCapture::Lines().empty());
}

TEST(ServerPageModel, PickingTheCurrentOrADisabledGameTypeChangesNothing)
{
    const auto page = SetUpPage(*Maps({"d1"}, {}, {"a1"}));
    // A refill would set the selection back to -1, so a selected row reveals whether one happened.
    page->SelectMap(0);
    page->PickGameType(1);
    EXPECT_EQ(page->selectedMap, 0) << "the map list is not refilled";
    page->PickGameType(2);
    EXPECT_EQ(page->gameType, 1) << "no maps for type 2";
    page->PickGameType(3);
    EXPECT_EQ(page->gameType, 3);
    EXPECT_EQ(page->shownMaps, std::vector<std::string>{"a1"});
}

TEST(ServerPageModel, SubPageSwitchingKnowsOnlyTwoTabs)
{
    const auto page = SetUpPage(*Maps({"d"}, {}, {}));
    // Leaves the first tab before trying number 2, so that falling back to tab 0 would be noticed.
    page->SelectSubPage(1);
    EXPECT_EQ(page->shownSubPage, SUBPAGE_GAME_OPTIONS);
    page->SelectSubPage(2);
    EXPECT_EQ(page->shownSubPage, SUBPAGE_GAME_OPTIONS);
    page->SelectSubPage(0);
    EXPECT_EQ(page->shownSubPage, SUBPAGE_GAME_TYPE);
}

TEST(ServerPageModel, LaunchSettingsReadEveryValueWhateverItsEnabledState)
{
    // "zeta" comes first in the file but "Arena2" first in the sorted rows, so row 0 tells the two
    // orders apart.
    const auto page = SetUpPage(*Maps({"dm"}, {}, {"zeta", "Arena2"}));
    page->gameOptions.fragLimitText = "12";
    page->PickGameType(3);  // disables the frag limit box, which still counts
    page->SelectMap(0);
    page->gameOptions.timeLimitText = " 30min";
    page->gameOptions.SetFriendlyFire(150);
    // No entry and no text make the artefact count -1, while the equally empty delay below becomes
    // 0. The two fields follow different rules for a missing number.
    page->gameOptions.artefactCountSelection = -1;
    page->gameOptions.artefactCountText = "";
    page->gameOptions.artefactDelayText = "";
    page->gameOptions.artefactStayText = "7";
    page->gameTypePage.dedicated = true;

    ServerLaunchSettings s;
    // Fatal on failure, because the checks below only mean something once the settings have been
    // filled in.
    ASSERT_TRUE(page->MakeLaunchSettings(&s));
    EXPECT_EQ(s.mapName, "Arena2") << "the selected row of the sorted list";
    EXPECT_EQ(s.gameType, 3);
    EXPECT_EQ(s.fragLimit, 12);
    EXPECT_EQ(s.timeLimit, 30);
    EXPECT_EQ(s.friendlyFire, 150);
    EXPECT_EQ(s.artefactCount, -1);
    EXPECT_EQ(s.artefactDelay, 0);
    EXPECT_EQ(s.artefactStay, 7);
    EXPECT_TRUE(s.dedicated);
}

TEST(ServerPageModel, EachPressStartsOneMoreEngineWithTheCurrentOptions)
{
    EngineCapture capture;
    const auto page = SetUpPage(*Maps({"testmap"}, {}, {}));
    page->SelectMap(0);
    page->gameOptions.fragLimitText = "20";
    LauncherOptions options;
    options.playerName = "Player1";
    EXPECT_EQ(page->StartServer(options), LaunchOutcome::Started);
    options.dontCatchInput = true;
    EXPECT_EQ(page->StartServer(options), LaunchOutcome::Started);
    // Stops the test here if a line is missing, since both are indexed below.
    ASSERT_EQ(EngineCapture::Lines().size(), 2u);
    // The two blanks after the program name are where "-i" goes when input is not to be caught.
    // The friendly fire value is written although deathmatch disables its control, while the time
    // limit, still 0, does not appear.
    EXPECT_EQ(EngineCapture::Lines()[0],
              "qx_3da.exe  -ltx user_net.ltx -external -start "
              "Server(testmap/Deathmatch/fraglimit=20/ffire=100) client(localhost/name=Player1)");
    // These 15 characters reach just past "-i" and its two blanks, the part that dontCatchInput
    // changes.
    EXPECT_EQ(EngineCapture::Lines()[1].substr(0, 15), "qx_3da.exe -i  ");
    EXPECT_TRUE(page->startServerEnabled);
    EXPECT_EQ(page->selectedMap, 0);
}

TEST(ServerPageModel, APlayerNameThatCouldChangeTheLineIsRefusedAndStartsNothing)
{
    EngineCapture capture;
    const auto page = SetUpPage(*Maps({"testmap"}, {}, {}));
    LauncherOptions options;
    // Blanks separate the parts of the command line and slashes the fields inside them, so this
    // name could not be written as one field.
    options.playerName = "Bob Smith/x";
    // The missing map is reported ahead of the bad name, so the same options give a different
    // outcome once a row is selected.
    EXPECT_EQ(page->StartServer(options), LaunchOutcome::NothingToStart) << "no map: nothing to refuse";
    page->SelectMap(0);
    EXPECT_EQ(page->StartServer(options), LaunchOutcome::UnsafePlayerName);
    EXPECT_TRUE(EngineCapture::Lines().empty());
    EXPECT_TRUE(page->startServerEnabled);
}

TEST(ServerPageModel, ALineBeyondTheLimitIsRefusedAndStartsNothing)
{
    EngineCapture capture;
    // The other settings keep their defaults, so the long map name alone takes the line over the
    // limit.
    const auto page = SetUpPage(*Maps({std::string(1000, 'm')}, {}, {}));
    page->SelectMap(0);
    // A row is selected and the name is empty, so neither earlier outcome applies and the length
    // decides.
    EXPECT_EQ(page->StartServer(LauncherOptions{}), LaunchOutcome::LineTooLong);
    EXPECT_TRUE(EngineCapture::Lines().empty());
}
