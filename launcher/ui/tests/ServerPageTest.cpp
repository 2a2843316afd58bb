// The server page and its two sub-pages: game types without maps, the enabling table, the
// slider and its label, the map list, and Start Server with the stand-in engine.
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "GuiTestSupport.h"

using namespace gui;

namespace {

const char* const kAllTypes =
    "deathmatch { mapname testmap mapname Bravo mapname alpha }\n"
    "teamdeathmatch { mapname team1 }\n"
    "artefacthunt { mapname arena2 }\n";

TEST(ServerPageWindow, StartsWithEveryControlInItsPlace)
{
    LauncherWindow window(kAllTypes);
    CServerDlg& server = window.Server();
    SVGameTypeDlg& type = window.GameType();
    SVGameOptDlg& options = window.GameOptions();

    EXPECT_STREQ(server.GetRuntimeClass()->m_lpszClassName, "CServerDlg");
    EXPECT_STREQ(type.GetRuntimeClass()->m_lpszClassName, "SVGameTypeDlg");
    EXPECT_STREQ(options.GetRuntimeClass()->m_lpszClassName, "SVGameOptDlg");

    // The maps of Deathmatch, sorted without regard to case, none selected; no start yet.
    EXPECT_EQ(ListEntries(server.m_listMaps), (std::vector<std::string>{"alpha", "Bravo", "testmap"}));
    EXPECT_EQ(server.m_listMaps.GetCurSel(), LB_ERR);
    EXPECT_FALSE(Enabled(server.m_btnStartServer));
    EXPECT_EQ(Text(server.m_btnStartServer), "Start Server");

    // "Game Type" shown with DeathMatch set, "Dedicated" clear.
    EXPECT_EQ(server.m_tabSettings.GetCurSel(), 0);
    EXPECT_TRUE(Shown(type));
    EXPECT_FALSE(Shown(options));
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
    EXPECT_EQ(options.m_sliderFriendlyFire.GetPos(), 100);
    EXPECT_FALSE(Enabled(options.m_sliderFriendlyFire));
    EXPECT_FALSE(Enabled(options.m_lblFriendlyFire));
    EXPECT_FALSE(Enabled(options.m_lblFriendlyFireValue));
    EXPECT_EQ(Text(options.m_lblFriendlyFireValue), "100%");
    EXPECT_EQ(options.m_sliderFriendlyFire.GetRangeMin(), 0);
    EXPECT_EQ(options.m_sliderFriendlyFire.GetRangeMax(), 200);
    EXPECT_EQ(options.m_sliderFriendlyFire.GetPageSize(), 25);
    ASSERT_EQ(options.m_sliderFriendlyFire.GetNumTics(), 7u);  // Win32 counts both ends again
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(options.m_sliderFriendlyFire.GetTic(i), 50 * i);
    EXPECT_EQ(options.m_comboArtefactCount.GetCount(), 8);
    EXPECT_EQ(options.m_comboArtefactCount.GetCurSel(), 1);
    for (int i = 0; i < 8; ++i) {
        char text[8];
        options.m_comboArtefactCount.GetLBText(i, text);
        char expected[8];
        std::snprintf(expected, sizeof expected, "%2d", 5 * (i + 1));
        EXPECT_STREQ(text, expected);
        EXPECT_EQ(options.m_comboArtefactCount.GetItemData(i), static_cast<DWORD_PTR>(5 * (i + 1)));
    }
    EXPECT_EQ(Text(options.m_editArtefactDelay), "0");
    EXPECT_EQ(Text(options.m_editArtefactStay), "5");
    for (CWnd* artefact : std::initializer_list<CWnd*>{&options.m_comboArtefactCount, &options.m_lblArtefactCount,
                                                       &options.m_editArtefactDelay, &options.m_lblArtefactDelay,
                                                       &options.m_editArtefactStay, &options.m_lblArtefactStay})
        EXPECT_FALSE(Enabled(*artefact));
    EXPECT_EQ(Text(options.m_lblArtefactDelay), "Artefact Delay (sec) :");
}

struct MapsCase {
    const char* name;
    const char* mapList;
    bool enabled[3];
    int current;
    std::vector<std::string> listed;
};

void PrintTo(const MapsCase& c, std::ostream* os)
{
    *os << c.name;
}


class GameTypesWithoutMaps : public testing::TestWithParam<MapsCase> {};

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
    EXPECT_EQ(Enabled(window.GameOptions().m_editArtefactStay), c.current == 3);
}

INSTANTIATE_TEST_SUITE_P(
    ServerPageWindow, GameTypesWithoutMaps,
    testing::Values(
        MapsCase{"AllTypes", kAllTypes, {true, true, true}, 1, {"alpha", "Bravo", "testmap"}},
        MapsCase{"TeamAndArtefact", "teamdeathmatch { mapname t } artefacthunt { mapname a }", {false, true, true}, 2, {"t"}},
        MapsCase{"ArtefactOnly", "artefacthunt { mapname a }", {false, false, true}, 3, {"a"}},
        MapsCase{"DeathmatchAndArtefact", "deathmatch { mapname d } artefacthunt { mapname a }", {true, false, true}, 1, {"d"}},
        MapsCase{"TeamOnly", "teamdeathmatch { mapname t }", {false, true, false}, 2, {"t"}},
        MapsCase{"NoFile", "", {false, false, false}, 1, {}}),
    [](const testing::TestParamInfo<MapsCase>& info) { return std::string(info.param.name); });

TEST(ServerPageWindow, ADisabledGameTypeCannotBePicked)
{
    LauncherWindow window("deathmatch { mapname d } artefacthunt { mapname a }");
    EXPECT_FALSE(Native(window.GameType().m_radioTeamDeathmatch)->IsEnabled());
    // A real click on it changes nothing.
    RealClickCentre(Native(window.GameType().m_radioTeamDeathmatch));
    EXPECT_EQ(CheckedGameType(window.GameType()), 1);
    EXPECT_EQ(ListEntries(window.Server().m_listMaps), std::vector<std::string>{"d"});
}

struct EnablingCase {
    int gameType;
    bool fragLimit, friendlyFire, artefact;
};

TEST(ServerPageWindow, PickingAGameTypeAppliesTheEnablingTable)
{
    LauncherWindow window(kAllTypes);
    SVGameTypeDlg& type = window.GameType();
    SVGameOptDlg& options = window.GameOptions();
    SelectTab(window.Server().m_tabSettings, 1);
    TypeText(options.m_editFragLimit, "25");
    SelectTab(window.Server().m_tabSettings, 0);
    CButton* choices[] = {nullptr, &type.m_radioDeathmatch, &type.m_radioTeamDeathmatch, &type.m_radioArtefactHunt};
    const EnablingCase table[] = {
        {2, true, true, false}, {3, false, true, true}, {1, true, false, false}, {3, false, true, true}, {2, true, true, false}};
    for (const EnablingCase& c : table) {
        PickRadio(*choices[c.gameType]);
        SCOPED_TRACE(c.gameType);
        EXPECT_EQ(CheckedGameType(type), c.gameType);
        EXPECT_EQ(Enabled(options.m_editFragLimit), c.fragLimit);
        EXPECT_EQ(Enabled(options.m_lblFragLimit), c.fragLimit);
        EXPECT_EQ(Enabled(options.m_sliderFriendlyFire), c.friendlyFire);
        EXPECT_EQ(Enabled(options.m_lblFriendlyFire), c.friendlyFire);
        EXPECT_EQ(Enabled(options.m_lblFriendlyFireValue), c.friendlyFire);
        for (CWnd* artefact : std::initializer_list<CWnd*>{&options.m_comboArtefactCount, &options.m_lblArtefactCount,
                                                           &options.m_editArtefactDelay, &options.m_lblArtefactDelay,
                                                           &options.m_editArtefactStay, &options.m_lblArtefactStay})
            EXPECT_EQ(Enabled(*artefact), c.artefact);
        EXPECT_TRUE(Enabled(options.m_editTimeLimit));
        EXPECT_TRUE(Enabled(options.m_lblTimeLimit));
        EXPECT_EQ(Text(options.m_editFragLimit), "25");  // disabling keeps the content
    }
}

TEST(ServerPageWindow, PickingTheSetChoiceChangesNothing)
{
    LauncherWindow window(kAllTypes);
    SelectListEntry(window.Server().m_listMaps, 1);
    PickRadio(window.GameType().m_radioDeathmatch);
    EXPECT_EQ(window.Server().m_listMaps.GetCurSel(), 1);
    EXPECT_EQ(CheckedGameType(window.GameType()), 1);
}

// A real click on a plain radio button: the page, not the button, sets it.
TEST(ServerPageWindow, ARealClickOnAChoicePicksItsGameType)
{
    LauncherWindow window(kAllTypes);
    RealClickCentre(Native(window.GameType().m_radioArtefactHunt));
    ASSERT_TRUE(WaitUntil([&] { return CheckedGameType(window.GameType()) == 3; }));
    EXPECT_EQ(CheckedGameType(window.GameType()), 3);
    EXPECT_TRUE(Native<wxRadioButton>(window.GameType().m_radioArtefactHunt)->GetValue());
    EXPECT_FALSE(Native<wxRadioButton>(window.GameType().m_radioDeathmatch)->GetValue());
    EXPECT_EQ(ListEntries(window.Server().m_listMaps), std::vector<std::string>{"arena2"});
}

TEST(ServerPageWindow, TheSubPageTabsSwitchTheSubPages)
{
    LauncherWindow window(kAllTypes);
    for (int tab : {1, 0, 1}) {
        SelectTab(window.Server().m_tabSettings, tab);
        EXPECT_EQ(Shown(window.GameType()), tab == 0);
        EXPECT_EQ(Shown(window.GameOptions()), tab == 1);
    }
}

TEST(ServerPageWindow, TheLabelFollowsEveryMovementOfTheSlider)
{
    LauncherWindow window(kAllTypes);
    PickRadio(window.GameType().m_radioTeamDeathmatch);
    SelectTab(window.Server().m_tabSettings, 1);
    SVGameOptDlg& options = window.GameOptions();
    const std::pair<int, wxEventType> moves[] = {
        {0, wxEVT_SCROLL_TOP},          {200, wxEVT_SCROLL_BOTTOM},      {137, wxEVT_SCROLL_THUMBTRACK},
        {150, wxEVT_SCROLL_THUMBRELEASE}, {125, wxEVT_SCROLL_PAGEUP},     {126, wxEVT_SCROLL_LINEDOWN}};
    for (const auto& [position, how] : moves) {
        MoveSlider(options.m_sliderFriendlyFire, position, how);
        EXPECT_EQ(Text(options.m_lblFriendlyFireValue), std::to_string(position) + "%");
    }
}

// Dragging the thumb with the real mouse updates the label while the button is still down,
// and a key moves it too.
TEST(ServerPageWindow, DraggingTheThumbAndTheKeysUpdateTheLabel)
{
    LauncherWindow window(kAllTypes);
    PickRadio(window.GameType().m_radioTeamDeathmatch);
    SelectTab(window.Server().m_tabSettings, 1);
    SVGameOptDlg& options = window.GameOptions();
    auto* slider = Native<wxSlider>(options.m_sliderFriendlyFire);
    ASSERT_TRUE(WaitUntil([&] { return slider->IsShownOnScreen(); }));

    // The thumb sits in the middle (position 100 of 0..200).
    const wxSize size = slider->GetClientSize();
    const wxPoint thumb(size.GetWidth() / 2, size.GetHeight() / 3);
    wxUIActionSimulator input;
    input.MouseMove(slider->ClientToScreen(thumb));
    Pump();
    input.MouseDown();
    Pump();
    input.MouseMove(slider->ClientToScreen(thumb + wxPoint(size.GetWidth() / 5, 0)));
    EXPECT_TRUE(WaitUntil([&] { return slider->GetValue() > 110; }));
    EXPECT_EQ(Text(options.m_lblFriendlyFireValue), std::to_string(slider->GetValue()) + "%");
    input.MouseUp();
    Pump();
    EXPECT_EQ(Text(options.m_lblFriendlyFireValue), std::to_string(slider->GetValue()) + "%");

    const int before = slider->GetValue();
    input.Char(WXK_LEFT);
    EXPECT_TRUE(WaitUntil([&] { return slider->GetValue() == before - 1; }));
    EXPECT_EQ(Text(options.m_lblFriendlyFireValue), std::to_string(before - 1) + "%");
}

TEST(ServerPageWindow, SelectingAMapEnablesStartServerAndAGameTypeChangeKeepsIt)
{
    LauncherWindow window(kAllTypes);
    CServerDlg& server = window.Server();
    // The program's own selection sends no notification.
    server.m_listMaps.SetCurSel(0);
    Pump();
    EXPECT_FALSE(Enabled(server.m_btnStartServer));
    server.m_listMaps.SetCurSel(-1);

    SelectListEntry(server.m_listMaps, 2);
    EXPECT_TRUE(Enabled(server.m_btnStartServer));

    CapturedEngineStarts starts;
    PickRadio(window.GameType().m_radioTeamDeathmatch);
    EXPECT_EQ(ListEntries(server.m_listMaps), std::vector<std::string>{"team1"});
    EXPECT_EQ(server.m_listMaps.GetCurSel(), LB_ERR);
    EXPECT_TRUE(Enabled(server.m_btnStartServer));
    Click(server.m_btnStartServer);  // no map selected: nothing starts
    EXPECT_TRUE(starts.Lines().empty());
}

TEST(ServerPageWindow, DigitsOnlyBoxesRefuseOtherKeys)
{
    LauncherWindow window(kAllTypes);
    SelectTab(window.Server().m_tabSettings, 1);
    auto* box = Native<wxTextCtrl>(window.GameOptions().m_editTimeLimit);
    ASSERT_TRUE(WaitUntil([&] { return box->IsShownOnScreen(); }));
    RealClickCentre(box);
    box->SelectAll();
    wxUIActionSimulator input;
    input.Text("3x0-");
    EXPECT_TRUE(WaitUntil([&] { return box->GetValue() == "30"; }));
    Pump();
    EXPECT_EQ(box->GetValue(), "30");
}

// Start Server with the stand-in engine beside the program: it records the line it got.
TEST(ServerPageWindow, StartServerStartsTheEngineWithTheServerLine)
{
    LauncherWindow window(kAllTypes);
    StandIns standIns(window.Folder());
    CServerDlg& server = window.Server();
    SVGameOptDlg& options = window.GameOptions();

    PickRadio(window.GameType().m_radioArtefactHunt);
    SelectListEntry(server.m_listMaps, 0);
    Toggle(window.GameType().m_chkDedicated);
    SelectTab(server.m_tabSettings, 1);
    TypeText(options.m_editTimeLimit, "30");
    MoveSlider(options.m_sliderFriendlyFire, 150, wxEVT_SCROLL_THUMBTRACK);
    TypeText(options.m_editArtefactStay, "");
    TypeText(window.Main().m_editPlayerName, "Bob");
    Toggle(window.Main().m_chkNoInput);

    RealClickCentre(Native(server.m_btnStartServer));
    ASSERT_TRUE(standIns.WaitForLines(1));
    Click(server.m_btnStartServer);  // every press starts one more engine
    ASSERT_TRUE(standIns.WaitForLines(2));

    const std::string expected =
        "qx_3da.exe -i -dedicated  -ltx user_net.ltx -external -start "
        "Server(arena2/ArtefactHunt/timelimit=30/ffire=150/anum=10/ardelta=0/astime=0) client(localhost/name=Bob)";
    EXPECT_EQ(standIns.RecordedLines(), (std::vector<std::string>{expected, expected}));
    EXPECT_TRUE(Enabled(server.m_btnStartServer));
}

TEST(ServerPageWindow, FragLimitLeftInItsDisabledBoxStillCounts)
{
    LauncherWindow window(kAllTypes);
    CapturedEngineStarts starts;
    SelectTab(window.Server().m_tabSettings, 1);
    TypeText(window.GameOptions().m_editFragLimit, "20");
    SelectTab(window.Server().m_tabSettings, 0);
    PickRadio(window.GameType().m_radioArtefactHunt);
    window.GameOptions().m_comboArtefactCount.SetCurSel(-1);
    SelectListEntry(window.Server().m_listMaps, 0);
    Click(window.Server().m_btnStartServer);
    ASSERT_EQ(starts.Lines().size(), 1u);
    EXPECT_EQ(starts.Lines()[0],
              "qx_3da.exe  -ltx user_net.ltx -external -start "
              "Server(arena2/ArtefactHunt/fraglimit=20/ffire=100/anum=-1/ardelta=0/astime=5) client(localhost)");
}

}  // namespace
