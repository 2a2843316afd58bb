// The server page and its two sub-pages: game types without maps, the enabling table, the
// slider and its label, the map list, and Start Server with the stand-in engine.
#include <chrono>
#include <cstdio>

#include "GuiSuite.h"

using namespace gui;

namespace {

// The three deathmatch maps are out of order and differ in case, so the sorting shows: a
// case-sensitive sort would put "Bravo" before "alpha". No map name occurs under two game types,
// so the entries of the map list tell which type filled it.
const char* const kAllTypes = "deathmatch { mapname testmap mapname Bravo mapname alpha }\n"
                              "teamdeathmatch { mapname team1 }\n"
                              "artefacthunt { mapname arena2 }\n";

// Gathers the three artefact settings with their labels, since the page enables and disables the
// six together. The pointers refer to members of the page and are good only while its window
// lives.
std::vector<CWnd*> ArtefactControls(SVGameOptDlg& options)
{
    return {&options.m_comboArtefactCount, &options.m_lblArtefactCount, &options.m_editArtefactDelay,
            &options.m_lblArtefactDelay,   &options.m_editArtefactStay, &options.m_lblArtefactStay};
}

// Looks at a fresh window before any action. Other tests build on these defaults, such as the 100
// behind "ffire=100" and the 10 behind "anum=10" in their expected command lines.
TEST(ServerPage, StartsWithEveryControlInItsPlace)
{
    LauncherWindow window(kAllTypes);
    CServerDlg& server = window.Server();
    SVGameTypeDlg& type = window.GameType();
    SVGameOptDlg& options = window.GameOptions();

    // GetRuntimeClass is virtual, so a page class without a runtime class of its own would report
    // the name of its base here.
    EXPECT_STREQ(server.GetRuntimeClass()->m_lpszClassName, "CServerDlg");
    EXPECT_STREQ(type.GetRuntimeClass()->m_lpszClassName, "SVGameTypeDlg");
    EXPECT_STREQ(options.GetRuntimeClass()->m_lpszClassName, "SVGameOptDlg");

    // The maps of Deathmatch, sorted by the list box without regard to case, none selected.
    EXPECT_EQ(ListEntries(server.m_listMaps), (std::vector<std::string>{"alpha", "Bravo", "testmap"}));
    EXPECT_EQ(server.m_listMaps.GetCurSel(), LB_ERR);
    EXPECT_FALSE(Enabled(server.m_btnStartServer));
    EXPECT_EQ(Text(server.m_btnStartServer), "Start Server");

    // "Game Type" shown with DeathMatch set, "Dedicated" clear; both sub-pages in the tab.
    EXPECT_EQ(server.m_tabSettings.GetItemCount(), 2);
    EXPECT_EQ(server.m_tabSettings.GetCurSel(), 0);
    EXPECT_TRUE(Shown(type));
    EXPECT_FALSE(Shown(options));
    // The sub-pages are children of the tab control, not of the server page, so whether they count
    // as shown also depends on the tab control and everything above it.
    EXPECT_EQ(type.GetParent(), &server.m_tabSettings);
    EXPECT_EQ(options.GetParent(), &server.m_tabSettings);
    // Game types are numbered from 1 in the order of the radio buttons: 1 Deathmatch, 2
    // TeamDeathmatch, 3 ArtefactHunt. 0 would mean that no button is set.
    EXPECT_EQ(CheckedGameType(type), 1);
    for (CButton* choice : {&type.m_radioDeathmatch, &type.m_radioTeamDeathmatch, &type.m_radioArtefactHunt})
        EXPECT_TRUE(Enabled(*choice));
    EXPECT_EQ(Text(type.m_radioTeamDeathmatch), "TeamDeathMatch");
    EXPECT_EQ(type.m_chkDedicated.GetCheck(), BST_UNCHECKED);
    EXPECT_TRUE(Enabled(type.m_chkDedicated));

    // The options with their defaults, enabled for Deathmatch.
    EXPECT_EQ(Text(options.m_editFragLimit), "0");
    EXPECT_TRUE(Enabled(options.m_editFragLimit));
    EXPECT_TRUE(Enabled(options.m_lblFragLimit));
    EXPECT_EQ(Text(options.m_editTimeLimit), "0");
    EXPECT_TRUE(Enabled(options.m_editTimeLimit));
    // The position is the percentage itself. It has a value although the slider is disabled for
    // Deathmatch, and the command line carries it even then.
    EXPECT_EQ(options.m_sliderFriendlyFire.GetPos(), 100);
    EXPECT_FALSE(Enabled(options.m_sliderFriendlyFire));
    EXPECT_FALSE(Enabled(options.m_lblFriendlyFire));
    EXPECT_FALSE(Enabled(options.m_lblFriendlyFireValue));
    EXPECT_EQ(Text(options.m_lblFriendlyFireValue), "100%");
    EXPECT_EQ(options.m_sliderFriendlyFire.GetRangeMin(), 0);
    EXPECT_EQ(options.m_sliderFriendlyFire.GetRangeMax(), 200);
    EXPECT_EQ(options.m_sliderFriendlyFire.GetPageSize(), 25);
    // The trackbar's own count: the five marks set, both ends once more.
    ASSERT_EQ(options.m_sliderFriendlyFire.GetNumTics(), 7u);
    // GetTic counts from the first mark that was set, so indexes 0 to 4 give 0, 50, 100, 150 and
    // 200.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(options.m_sliderFriendlyFire.GetTic(i), 50 * i);
    EXPECT_EQ(options.m_comboArtefactCount.GetCount(), 8);
    // Entry i stands for 5 * (i + 1) artefacts, so index 1 is the default of 10 that the box's
    // text shows further down.
    EXPECT_EQ(options.m_comboArtefactCount.GetCurSel(), 1);
    for (int i = 0; i < 8; ++i) {
        char text[8];
        options.m_comboArtefactCount.GetLBText(i, text);
        char expected[8];
        // The width of 2 puts a blank before the one single-digit entry: " 5", then "10" up to
        // "40". With the blank, the order of the texts is also the order of the numbers.
        std::snprintf(expected, sizeof expected, "%2d", 5 * (i + 1));
        EXPECT_STREQ(text, expected);
        // Each entry also carries its number as item data, so the count can be had without parsing
        // the padded text.
        EXPECT_EQ(options.m_comboArtefactCount.GetItemData(i), static_cast<DWORD_PTR>(5 * (i + 1)));
    }
    EXPECT_EQ(Text(options.m_comboArtefactCount), "10");
    EXPECT_EQ(Text(options.m_editArtefactDelay), "0");
    EXPECT_EQ(Text(options.m_editArtefactStay), "5");
    // Deathmatch is current, so the whole artefact group starts disabled, though its boxes already
    // hold their defaults.
    for (CWnd* artefact : ArtefactControls(options))
        EXPECT_FALSE(Enabled(*artefact));
    EXPECT_EQ(Text(options.m_lblArtefactDelay), "Artefact Delay (sec) :");
}

// One map list and the state the window must come up in with it.
struct MapsCase {
    const char* name;
    const char* mapList;
    // Index 0 is game type 1, so the entry for type n is enabled[n - 1].
    bool enabled[3];
    // Counted from 1, unlike the index into enabled.
    int current;
    // The maps of the current game type alone, in the order the list box shows them.
    std::vector<std::string> listed;
};

// GoogleTest finds this by the type's namespace and uses it to print the parameter. Without it the
// report would show the raw bytes of the struct, pointers included.
void PrintTo(const MapsCase& c, std::ostream* os)
{
    *os << c.name;
}

// Needs no state of its own: each case makes its window in the test body, because the map list has
// to be known when the window is constructed.
class GameTypesWithoutMaps : public testing::TestWithParam<MapsCase> {};

// The lowest-numbered type that has maps becomes current: with maps for types 2 and 3, type 2 is
// set and its map "t" is listed. With no maps at all, type 1 stays set although its button is
// disabled, and the list is empty.
TEST_P(GameTypesWithoutMaps, AreDisabledAndTheFirstWithMapsIsCurrent)
{
    const MapsCase& c = GetParam();
    LauncherWindow window(c.mapList);
    SVGameTypeDlg& type = window.GameType();
    CButton* choices[] = {&type.m_radioDeathmatch, &type.m_radioTeamDeathmatch, &type.m_radioArtefactHunt};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Enabled(*choices[i]), c.enabled[i]) << "game type " << i + 1;
    EXPECT_EQ(CheckedGameType(type), c.current);
    EXPECT_EQ(ListEntries(window.Server().m_listMaps), c.listed);
    EXPECT_FALSE(Enabled(window.Server().m_btnStartServer));
    // The options follow the current game type.
    EXPECT_EQ(Enabled(window.GameOptions().m_editFragLimit), c.current != 3);
    // Type 3 is the one with artefact settings and without a frag limit, so these two boxes are
    // never enabled together. In the case without a file, type 1 is still current and the frag
    // limit is enabled.
    EXPECT_EQ(Enabled(window.GameOptions().m_editArtefactStay), c.current == 3);
}

// The last argument turns each case's name into the end of its test name, as in
// "AreDisabledAndTheFirstWithMapsIsCurrent/NoFile". GoogleTest requires these names to be unique
// and made of letters, digits and underscores, so a new case must keep to that.
INSTANTIATE_TEST_SUITE_P(
    ServerPage, GameTypesWithoutMaps,
    testing::Values(MapsCase{"AllTypes", kAllTypes, {true, true, true}, 1, {"alpha", "Bravo", "testmap"}},
                    MapsCase{"TeamAndArtefact",
                             "teamdeathmatch { mapname t } artefacthunt { mapname a }",
                             {false, true, true},
                             2,
                             {"t"}},
                    MapsCase{"ArtefactOnly", "artefacthunt { mapname a }", {false, false, true}, 3, {"a"}},
                    MapsCase{"DeathmatchAndArtefact",
                             "deathmatch { mapname d } artefacthunt { mapname a }",
                             {true, false, true},
                             1,
                             {"d"}},
                    MapsCase{"TeamOnly", "teamdeathmatch { mapname t }", {false, true, false}, 2, {"t"}},
                    MapsCase{"NoFile", "", {false, false, false}, 1, {}}),
    [](const testing::TestParamInfo<MapsCase>& info) { return std::string(info.param.name); });

// A real click on a disabled choice, through the input queue, changes nothing (a later real
// click on an enabled control shows that the first one has been handled).
TEST(ServerPage, ADisabledGameTypeCannotBePicked)
{
    // Type 2 has no maps here while its neighbours do, so its button is disabled between two
    // enabled ones.
    LauncherWindow window("deathmatch { mapname d } artefacthunt { mapname a }");
    SVGameTypeDlg& type = window.GameType();
    EXPECT_FALSE(Enabled(type.m_radioTeamDeathmatch));

    RealClickCentre(type.m_radioTeamDeathmatch);
    RealClickCentre(type.m_chkDedicated);
    ASSERT_TRUE(WaitUntil([&] { return type.m_chkDedicated.GetCheck() == BST_CHECKED; }));
    EXPECT_EQ(CheckedGameType(type), 1);
    EXPECT_EQ(ListEntries(window.Server().m_listMaps), std::vector<std::string>{"d"});
}

// The expected state of the option groups for one game type. The time limit has no column because
// it stays enabled for all three types.
struct EnablingCase {
    int gameType;
    bool fragLimit, friendlyFire, artefact;
};

TEST(ServerPage, PickingAGameTypeAppliesTheEnablingTable)
{
    LauncherWindow window(kAllTypes);
    SVGameTypeDlg& type = window.GameType();
    SVGameOptDlg& options = window.GameOptions();
    // The frag limit is on the second sub-page and the radio buttons on the first, so the tab is
    // switched for the typing and back again before the clicks.
    SelectTab(window.Server().m_tabSettings, 1);
    TypeText(options.m_editFragLimit, "25");
    SelectTab(window.Server().m_tabSettings, 0);
    // The empty first slot lets the game type number serve directly as the index.
    CButton* choices[] = {nullptr, &type.m_radioDeathmatch, &type.m_radioTeamDeathmatch, &type.m_radioArtefactHunt};
    // The window starts with type 1, so this order enters types 2 and 3 from both of the other
    // types. The result must depend on the new type alone, not on the one before. The steps from 3
    // to 1 and from 3 to 2 also show the frag limit coming back after it was disabled.
    const EnablingCase table[] = {{2, true, true, false},
                                  {3, false, true, true},
                                  {1, true, false, false},
                                  {3, false, true, true},
                                  {2, true, true, false}};
    for (const EnablingCase& c : table) {
        Click(*choices[c.gameType]);
        SCOPED_TRACE(c.gameType);
        EXPECT_EQ(CheckedGameType(type), c.gameType);
        EXPECT_EQ(Enabled(options.m_editFragLimit), c.fragLimit);
        EXPECT_EQ(Enabled(options.m_lblFragLimit), c.fragLimit);
        EXPECT_EQ(Enabled(options.m_sliderFriendlyFire), c.friendlyFire);
        EXPECT_EQ(Enabled(options.m_lblFriendlyFire), c.friendlyFire);
        EXPECT_EQ(Enabled(options.m_lblFriendlyFireValue), c.friendlyFire);
        for (CWnd* artefact : ArtefactControls(options))
            EXPECT_EQ(Enabled(*artefact), c.artefact);
        EXPECT_TRUE(Enabled(options.m_editTimeLimit));
        EXPECT_TRUE(Enabled(options.m_lblTimeLimit));
        EXPECT_EQ(Text(options.m_editFragLimit), "25");  // disabling keeps the content
    }
}

// A real change of game type refills the map list and drops the selection. Clicking the button
// that is already set must not do that, so "Bravo" at index 1 stays selected and Start Server
// stays enabled.
TEST(ServerPage, PickingTheSetChoiceChangesNothing)
{
    LauncherWindow window(kAllTypes);
    SelectListEntry(window.Server().m_listMaps, 1);
    Click(window.GameType().m_radioDeathmatch);
    EXPECT_EQ(window.Server().m_listMaps.GetCurSel(), 1);
    EXPECT_EQ(CheckedGameType(window.GameType()), 1);
    EXPECT_TRUE(Enabled(window.Server().m_btnStartServer));
}

// A real click on a plain radio button: the page, not the button, sets it.
TEST(ServerPage, ARealClickOnAChoicePicksItsGameType)
{
    LauncherWindow window(kAllTypes);
    RealClickCentre(window.GameType().m_radioArtefactHunt);
    ASSERT_TRUE(WaitUntil([&] { return CheckedGameType(window.GameType()) == 3; }));
    // As the page sets the buttons itself, it must also clear the previous one; otherwise two
    // choices would appear set.
    EXPECT_EQ(window.GameType().m_radioDeathmatch.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(ListEntries(window.Server().m_listMaps), std::vector<std::string>{"arena2"});
}

TEST(ServerPage, TheSubPageTabsSwitchTheSubPages)
{
    LauncherWindow window(kAllTypes);
    // Starts with 1 because sub-page 0 is already shown in a new window, so each round is a real
    // switch.
    for (int tab : {1, 0, 1}) {
        SelectTab(window.Server().m_tabSettings, tab);
        EXPECT_EQ(Shown(window.GameType()), tab == 0);
        EXPECT_EQ(Shown(window.GameOptions()), tab == 1);
    }
}

// Every movement of the slider, by the mouse (dragging the thumb, the label moving while the
// button is still down) and by its keys, reaches the page, and the label follows.
TEST(ServerPage, TheLabelFollowsEveryMovementOfTheSlider)
{
    LauncherWindow window(kAllTypes);
    // The slider is disabled for Deathmatch, the starting type, so a type with friendly fire has
    // to be picked before it can be moved.
    Click(window.GameType().m_radioTeamDeathmatch);
    SelectTab(window.Server().m_tabSettings, 1);
    CSliderCtrl& slider = window.GameOptions().m_sliderFriendlyFire;
    CStatic& label = window.GameOptions().m_lblFriendlyFireValue;

    {
        ThumbDrag drag(slider);
        drag.MoveBy(-20);
        // The test fixes no exact position for the drag, only that it falls clearly below the
        // starting 100. The label is then compared with the slider's own reading, without a
        // further wait, so both must change together.
        EXPECT_TRUE(WaitUntil([&] { return slider.GetPos() < 90; }));
        EXPECT_EQ(Text(label), std::to_string(slider.GetPos()) + "%");
        drag.Release();
        EXPECT_EQ(Text(label), std::to_string(slider.GetPos()) + "%");
    }

    // Each key starts from where the one before left the slider, so the order matters. Home makes
    // the run independent of where the drag ended; from 200, two pages of 25 lead to 175 and 150,
    // the arrows move by 1, and PageDown raises the value again to 175.
    const std::pair<Key, int> keys[] = {{Key::Home, 0},   {Key::End, 200},   {Key::PageUp, 175},  {Key::PageUp, 150},
                                        {Key::Left, 149}, {Key::Right, 150}, {Key::PageDown, 175}};
    for (const auto& [key, position] : keys) {
        PressKey(slider, key);
        EXPECT_EQ(slider.GetPos(), position);
        EXPECT_EQ(Text(label), std::to_string(position) + "%");
    }
}

TEST(ServerPage, SelectingAMapEnablesStartServerAndAGameTypeChangeKeepsIt)
{
    LauncherWindow window(kAllTypes);
    CServerDlg& server = window.Server();
    // The program's own selection sends no notification.
    server.m_listMaps.SetCurSel(0);
    // Handles pending events first, so that a notification, had one been sent, would have enabled
    // the button before the check.
    Pump();
    EXPECT_FALSE(Enabled(server.m_btnStartServer));
    // Takes the program's selection back, so the user's selection below starts from an empty one.
    server.m_listMaps.SetCurSel(-1);

    SelectListEntry(server.m_listMaps, 2);
    EXPECT_EQ(server.m_listMaps.GetCurSel(), 2);
    EXPECT_TRUE(Enabled(server.m_btnStartServer));

    EngineCapture starts;
    Click(window.GameType().m_radioTeamDeathmatch);
    EXPECT_EQ(ListEntries(server.m_listMaps), std::vector<std::string>{"team1"});
    // The refilled list has no selection, yet the button stays enabled. Start Server therefore has
    // to cope with being pressed while no map is selected.
    EXPECT_EQ(server.m_listMaps.GetCurSel(), LB_ERR);
    EXPECT_TRUE(Enabled(server.m_btnStartServer));
    CapturedMessageBoxes boxes;
    Click(server.m_btnStartServer);  // no map selected: nothing starts, and nothing is said
    EXPECT_TRUE(starts.Lines().empty());
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST(ServerPage, DigitsOnlyBoxesRefuseOtherKeys)
{
    LauncherWindow window(kAllTypes);
    SelectTab(window.Server().m_tabSettings, 1);
    TypeKeys(window.GameOptions().m_editTimeLimit, "3x0-");
    EXPECT_TRUE(WaitUntil([&] { return Text(window.GameOptions().m_editTimeLimit) == "30"; }));
    // The wait can end as soon as "30" appears, while the final "-" is still on its way. Handling
    // the remaining events and reading the text again shows that this key was refused too.
    Pump();
    EXPECT_EQ(Text(window.GameOptions().m_editTimeLimit), "30");
}

// Start Server with the stand-in engine beside the program: the platform's start hands it
// the line byte for byte, double blank included, and every press starts one more engine.
TEST(ServerPage, StartServerStartsTheEngineWithTheServerLine)
{
    LauncherWindow window(kAllTypes);
    // Declared after the window because it keeps a reference to the window's scratch folder: it is
    // destroyed first, while the folder still exists.
    StandIns standIns(window.Folder());
    CServerDlg& server = window.Server();
    SVGameOptDlg& options = window.GameOptions();

    Click(window.GameType().m_radioArtefactHunt);
    // The map is selected after the game type, since a change of type would drop the selection.
    SelectListEntry(server.m_listMaps, 0);
    Click(window.GameType().m_chkDedicated);
    SelectTab(server.m_tabSettings, 1);
    TypeText(options.m_editTimeLimit, "30");
    // End goes to 200, and two pages of 25 up bring it to 175 and then 150, the "ffire=150" of the
    // expected line.
    PressKey(options.m_sliderFriendlyFire, Key::End);
    PressKey(options.m_sliderFriendlyFire, Key::PageUp);
    PressKey(options.m_sliderFriendlyFire, Key::PageUp);
    // An empty box counts as 0 and gives "astime=0", not the default of 5.
    TypeText(options.m_editArtefactStay, "");
    TypeText(window.Main().m_editPlayerName, "Bob");
    Click(window.Main().m_chkNoInput);

    RealClickCentre(server.m_btnStartServer);
    // Waits for the first engine's line before pressing again, so the two starts cannot be mixed
    // up in the log.
    ASSERT_TRUE(standIns.WaitForLines(1));
    Click(server.m_btnStartServer);
    ASSERT_TRUE(standIns.WaitForLines(2));

    // The frag limit is still 0 and is left out of the line, while the artefact delay and stay are
    // written even when they are 0. The count of 10 is the untouched default.
    const std::string expected =
        "qx_3da.exe -i -dedicated  -ltx user_net.ltx -external -start "
        "Server(arena2/ArtefactHunt/timelimit=30/ffire=150/anum=10/ardelta=0/astime=0) client(localhost/name=Bob)";
    EXPECT_EQ(standIns.RecordedLines(), (std::vector<std::string>{expected, expected}));
    EXPECT_TRUE(Enabled(server.m_btnStartServer));
}

// The engine starts on its own: the window takes the next click at once, here one on the
// Client tab given right after the click on Start Server (a start that waited for the
// engine would hold both for as long as it waits, 30 s for a program that reads no messages).
TEST(ServerPage, AClickRightAfterStartServerTakesEffect)
{
    LauncherWindow window(kAllTypes);
    StandIns standIns(window.Folder());
    SelectListEntry(window.Server().m_listMaps, 0);

    const auto clicked = std::chrono::steady_clock::now();
    RealClickCentre(window.Server().m_btnStartServer);
    RealClickTab(window.Main().m_tabPages, 1);
    ASSERT_TRUE(WaitUntil([&] { return Shown(window.Client()); }));
    // Taken before the wait for the engine's log, so the time the engine needs to start does not
    // count against the window.
    const auto taken = std::chrono::steady_clock::now() - clicked;
    // Makes sure that the first click did start an engine; otherwise a lost click would look like
    // a quick start.
    ASSERT_TRUE(standIns.WaitForLines(1));
    // The limit leaves room for a slow machine and is still far below the 30 s of a start that
    // waits.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(taken).count(), 5000);
}

TEST(ServerPage, FragLimitLeftInItsDisabledBoxStillCounts)
{
    LauncherWindow window(kAllTypes);
    EngineCapture starts;
    SelectTab(window.Server().m_tabSettings, 1);
    // Typed while Deathmatch is current, because picking ArtefactHunt disables this box.
    TypeText(window.GameOptions().m_editFragLimit, "20");
    SelectTab(window.Server().m_tabSettings, 0);
    Click(window.GameType().m_radioArtefactHunt);
    // Clears the default choice of 10; with nothing chosen, the line carries "anum=-1".
    window.GameOptions().m_comboArtefactCount.SetCurSel(-1);
    SelectListEntry(window.Server().m_listMaps, 0);
    Click(window.Server().m_btnStartServer);
    ASSERT_EQ(starts.Lines().size(), 1u);
    EXPECT_EQ(starts.Lines()[0],
              "qx_3da.exe  -ltx user_net.ltx -external -start "
              "Server(arena2/ArtefactHunt/fraglimit=20/ffire=100/anum=-1/ardelta=0/astime=5) client(localhost)");
}

// The artefact-count box has an edit field: a typed number counts as an edit box's would;
// a field without a number is "none chosen".
TEST(ServerPage, ANumberTypedIntoTheArtefactCountBoxCounts)
{
    struct Case {
        const char* typed;
        const char* piece;
    };
    // 15 is an entry of the list and 7 is not, so the number comes from the text and not just from
    // a matching entry. The slashes on both sides keep a longer number from matching, as "/anum=7"
    // alone would match "/anum=75".
    const Case cases[] = {{"15", "/anum=15/"}, {"7", "/anum=7/"}, {"", "/anum=-1/"}};
    for (const Case& c : cases) {
        // A new window for each case brings back the default count of 10, so no case sees what the
        // one before typed.
        LauncherWindow window(kAllTypes);
        EngineCapture starts;
        Click(window.GameType().m_radioArtefactHunt);
        SelectListEntry(window.Server().m_listMaps, 0);
        SelectTab(window.Server().m_tabSettings, 1);
        TypeKeys(window.GameOptions().m_comboArtefactCount, c.typed);
        // The keys must have arrived before the start, since the line is composed from what the
        // box holds at that moment.
        EXPECT_TRUE(WaitUntil([&] { return Text(window.GameOptions().m_comboArtefactCount) == c.typed; }));
        Click(window.Server().m_btnStartServer);
        ASSERT_EQ(starts.Lines().size(), 1u);
        EXPECT_NE(starts.Lines()[0].find(c.piece), std::string::npos) << starts.Lines()[0];
    }
}

// A line beyond 1023 characters is refused, not cut, and the player is told why.
TEST(ServerPage, ALineTooLongStartsNothingAndSaysWhy)
{
    // The text before the map name, up to "Server(", already takes 54 characters, so with a name
    // of 1000 the line passes 1023 whatever follows.
    LauncherWindow window("deathmatch { mapname " + std::string(1000, 'm') + " }\n");
    EngineCapture starts;
    CapturedMessageBoxes boxes;
    SelectListEntry(window.Server().m_listMaps, 0);
    Click(window.Server().m_btnStartServer);
    EXPECT_TRUE(starts.Lines().empty());
    // Exactly one box: the refusal is reported once, and Start Server stays enabled for another
    // try.
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].text, "The command line would be longer than 1023 characters. Nothing was started.");
    EXPECT_EQ(boxes.Seen()[0].caption, TEST_PROGRAM_NAME);
    EXPECT_TRUE(Enabled(window.Server().m_btnStartServer));
}

// A player name that would reshape the engine's line is refused with a message of its own.
TEST(ServerPage, APlayerNameWithABlankStartsNothingAndSaysWhy)
{
    LauncherWindow window(kAllTypes);
    EngineCapture starts;
    CapturedMessageBoxes boxes;
    // Blanks separate the arguments of the engine's line, so this name would split
    // "client(localhost/name=Bob Smith)" in two. A map is selected as well, which leaves the name
    // as the sole reason for the refusal.
    TypeText(window.Main().m_editPlayerName, "Bob Smith");
    SelectListEntry(window.Server().m_listMaps, 0);
    Click(window.Server().m_btnStartServer);
    EXPECT_TRUE(starts.Lines().empty());
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boxes.Seen()[0].text,
              "The player name contains characters that cannot be passed to the game safely. Nothing was started.");
    EXPECT_EQ(boxes.Seen()[0].caption, TEST_PROGRAM_NAME);
    EXPECT_TRUE(Enabled(window.Server().m_btnStartServer));
}

}  // namespace
