// What only the Win32 backend has to show of the launcher's windows, beside the shared
// suite: window styles and geometry the templates give, the trackbar's channel click, the
// modeless main window's close box, and the COM apartment the client page holds.
#include <objbase.h>

#include "GuiSuite.h"
#include "Win32TestSupport.h"

using namespace gui;

namespace {

const char* const kMaps = "deathmatch { mapname testmap }";

TEST(Win32Launcher, TheTabsHaveAFixedWidthAndTheChoicesArePlainRadioButtons)
{
    LauncherWindow window(kMaps);
    EXPECT_TRUE(GetWindowLongA(window.Main().m_tabPages.m_hWnd, GWL_STYLE) & TCS_FIXEDWIDTH);
    SVGameTypeDlg& type = window.GameType();
    for (CButton* choice : {&type.m_radioDeathmatch, &type.m_radioTeamDeathmatch, &type.m_radioArtefactHunt})
        EXPECT_EQ(GetWindowLongA(choice->m_hWnd, GWL_STYLE) & BS_TYPEMASK, BS_RADIOBUTTON);  // not automatic
    const LONG style = GetWindowLongA(window.Client().m_listHosts.m_hWnd, GWL_STYLE);
    EXPECT_EQ(style & LVS_TYPEMASK, LVS_REPORT);
    EXPECT_TRUE(style & LVS_SINGLESEL);
}

// Both pages are children of the tab control, below its tabs, at their templates' size,
// and owned by the main window, which they read the player settings from.
TEST(Win32Launcher, ThePagesLieInTheTabControlBelowTheTabs)
{
    LauncherWindow window(kMaps);
    CTabCtrl& tabs = window.Main().m_tabPages;
    RECT area;
    tabs.GetClientRect(&area);
    SendMessageA(tabs.m_hWnd, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    RECT strip = {};
    SendMessageA(tabs.m_hWnd, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&strip));
    for (CDialog* page : {static_cast<CDialog*>(&window.Server()), static_cast<CDialog*>(&window.Client())}) {
        EXPECT_EQ(page->GetParent(), &tabs);
        EXPECT_EQ(page->GetOwner(), &window.Main());
        RECT rect;
        page->GetWindowRect(&rect);
        MapWindowPoints(nullptr, tabs.m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_EQ(rect.left, area.left);
        EXPECT_EQ(rect.top, area.top);
        EXPECT_GE(rect.top, strip.bottom);
        RECT size = {0, 0, 301, 143};
        MapDialogRect(page->m_hWnd, &size);
        EXPECT_EQ(rect.right - rect.left, size.right);
        EXPECT_EQ(rect.bottom - rect.top, size.bottom);
    }
}

// A click in the channel, right of the thumb, moves it by a page.
TEST(Win32Launcher, AClickInTheSlidersChannelMovesItByAPage)
{
    LauncherWindow window("deathmatch { mapname d } teamdeathmatch { mapname t }");
    Click(window.GameType().m_radioTeamDeathmatch);
    SelectTab(window.Server().m_tabSettings, 1);
    CSliderCtrl& slider = window.GameOptions().m_sliderFriendlyFire;
    PressKey(slider, Key::Home);
    RECT thumb = {};
    SendMessageA(slider.m_hWnd, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    wintest::ClickAt(slider.m_hWnd, POINT{thumb.right + 10, (thumb.top + thumb.bottom) / 2});
    EXPECT_EQ(slider.GetPos(), 25);
    EXPECT_EQ(Text(window.GameOptions().m_lblFriendlyFireValue), "25%");
}

// The tests' main window is modeless: the default Cancel handling only hides it.
TEST(Win32Launcher, TheCloseBoxOfAModelessMainWindowOnlyHidesIt)
{
    LauncherWindow window(kMaps);
    Leave(window.Main(), WayOut::CloseBox);
    Pump();
    EXPECT_TRUE(IsWindow(window.Main().m_hWnd));
    EXPECT_FALSE(window.Main().IsWindowVisible());
}

// The page joins the multithreaded apartment when it is made and leaves it when it goes.
TEST(Win32Launcher, TheClientPageHoldsTheApartmentForItsLifetime)
{
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    EXPECT_EQ(CoGetApartmentType(&type, &qualifier), CO_E_NOTINITIALIZED);
    {
        LauncherWindow window(kMaps);
        ASSERT_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
        EXPECT_EQ(type, APTTYPE_MTA);
    }
    EXPECT_EQ(CoGetApartmentType(&type, &qualifier), CO_E_NOTINITIALIZED);
}

}  // namespace
