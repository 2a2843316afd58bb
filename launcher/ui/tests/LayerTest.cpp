// The platform-neutral part of the layer: message maps and run-time classes, with objects
// attached to made-up handles (no window behind them; nothing here reaches the backend).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CServerDlg.h"
#include "SVGameTypeDlg.h"
#include "afx/afx.h"

namespace {

// Handlers append here and tests compare the whole list, so a missing, extra or misplaced call
// fails. It is shared by the tests, so each one that uses it clears it first.
std::vector<std::string> g_calls;

class BaseWindow : public CWnd {
public:
    afx_msg void OnBaseClick() { g_calls.push_back("base click 10"); }
    afx_msg void OnBaseOther() { g_calls.push_back("base click 20"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWindow, CWnd)
    ON_BN_CLICKED(10, &BaseWindow::OnBaseClick)
    ON_BN_CLICKED(20, &BaseWindow::OnBaseOther)
END_MESSAGE_MAP()

class DerivedWindow : public BaseWindow {
public:
    afx_msg void OnClick() { g_calls.push_back("derived click 10"); }
    afx_msg void OnSelChange() { g_calls.push_back("selchange 10"); }
    // The 42 is an arbitrary mark that the dispatch must hand back to the sender.
    afx_msg void OnTab(NMHDR* pNMHDR, LRESULT* pResult)
    {
        g_calls.push_back("tab " + std::to_string(pNMHDR->idFrom));
        *pResult = 42;
    }
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
    {
        g_calls.push_back("scroll " + std::to_string(nSBCode) + " " + std::to_string(nPos) + " " +
                          (pScrollBar == m_pExpectedBar ? "bar" : "other"));
    }
    // Typed as CWnd because the test passes a slider, which the handler receives as a CScrollBar
    // pointer; only the address is compared.
    CWnd* m_pExpectedBar = nullptr;
    DECLARE_MESSAGE_MAP()
};

// Naming BaseWindow here chains the two maps. Id 10 is in both for a click, so the derived entry
// must win, while id 20 can be found only through the chain.
BEGIN_MESSAGE_MAP(DerivedWindow, BaseWindow)
    ON_BN_CLICKED(10, &DerivedWindow::OnClick)
    ON_LBN_SELCHANGE(10, &DerivedWindow::OnSelChange)
    ON_NOTIFY(TCN_SELCHANGE, 5, &DerivedWindow::OnTab)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

HWND FakeHandle(int n)
{
    // Addresses of static bytes are non-null, distinct and stable, which is all a handle needs
    // here. Valid n is 0 to 3.
    static char handles[4];
    return reinterpret_cast<HWND>(&handles[n]);
}

// Lets go of the made-up handle before the object goes, so that nothing tries to destroy it.
struct Attached {
    Attached(CWnd& wnd, HWND hWnd) : m_wnd(wnd) { EXPECT_TRUE(wnd.Attach(hWnd)); }
    ~Attached() { m_wnd.Detach(); }
    CWnd& m_wnd;
};

LRESULT Command(HWND hWnd, WORD id, WORD code)
{
    // The id goes in the low word and the code in the high word: id 10 with LBN_SELCHANGE (1)
    // gives 0x1000A.
    return AfxDispatchMessage(hWnd, WM_COMMAND, MAKEWPARAM(id, code), 0);
}

TEST(MessageMap, FindsTheHandlerByMessageCodeAndId)
{
    DerivedWindow wnd;
    // Declared after the window, so it is destroyed first and detaches the handle while the window
    // object still exists.
    Attached attached(wnd, FakeHandle(0));
    g_calls.clear();
    Command(FakeHandle(0), 10, BN_CLICKED);
    Command(FakeHandle(0), 10, LBN_SELCHANGE);
    Command(FakeHandle(0), 11, BN_CLICKED);  // no entry: nothing
    Command(FakeHandle(0), 20, BN_CLICKED);  // only the base class has it
    EXPECT_EQ(g_calls, (std::vector<std::string>{"derived click 10", "selchange 10", "base click 20"}));
}

TEST(MessageMap, NotificationsCarryTheirHeaderAndResult)
{
    DerivedWindow wnd;
    Attached attached(wnd, FakeHandle(0));
    g_calls.clear();
    // Sender, id and code. The id is repeated as the message's WPARAM, and the header must live
    // until the dispatch returns, as only its address is passed.
    NMHDR header = {FakeHandle(1), 5, TCN_SELCHANGE};
    EXPECT_EQ(AfxDispatchMessage(FakeHandle(0), WM_NOTIFY, 5, reinterpret_cast<LPARAM>(&header)), 42);
    NMHDR other = {FakeHandle(1), 6, TCN_SELCHANGE};
    // Id 6 has no entry, so no handler sets a result and the dispatch gives 0.
    EXPECT_EQ(AfxDispatchMessage(FakeHandle(0), WM_NOTIFY, 6, reinterpret_cast<LPARAM>(&other)), 0);
    EXPECT_EQ(g_calls, std::vector<std::string>{"tab 5"});
}

TEST(MessageMap, ScrollMessagesHandOverCodePositionAndTheControl)
{
    DerivedWindow wnd;
    CSliderCtrl slider;
    Attached attachedWnd(wnd, FakeHandle(0));
    // Attaching the slider lets the dispatch turn the handle in LPARAM back into this object.
    Attached attachedSlider(slider, FakeHandle(2));
    wnd.m_pExpectedBar = &slider;
    g_calls.clear();
    // The low word carries the code, TB_THUMBTRACK (5), and the high word the position, which
    // gives the expected "scroll 5 137 bar".
    AfxDispatchMessage(FakeHandle(0), WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 137),
                       reinterpret_cast<LPARAM>(FakeHandle(2)));
    EXPECT_EQ(g_calls, std::vector<std::string>{"scroll 5 137 bar"});
}

TEST(MessageMap, AHandleWithoutAnObjectReachesNoHandler)
{
    g_calls.clear();
    // Handle 3 is attached by no test here, so no object, and thus no message map, belongs to it.
    EXPECT_EQ(Command(FakeHandle(3), 10, BN_CLICKED), 0);
    EXPECT_TRUE(g_calls.empty());
}

TEST(RuntimeClass, NamesAndDownCasts)
{
    CServerDlg server;
    GameTypePageModel model;
    SVGameTypeDlg gameType(model, nullptr);
    EXPECT_STREQ(server.GetRuntimeClass()->m_lpszClassName, "CServerDlg");
    EXPECT_TRUE(server.IsKindOf(RUNTIME_CLASS(CDialog)));
    EXPECT_TRUE(server.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_FALSE(gameType.IsKindOf(RUNTIME_CLASS(CServerDlg)));
    EXPECT_EQ(DYNAMIC_DOWNCAST(CServerDlg, &server), &server);
    // Both are dialogs, but neither class derives from the other, so the cast gives null instead
    // of a wrong pointer. A null pointer, tried next, must stay null.
    EXPECT_EQ(DYNAMIC_DOWNCAST(CServerDlg, &gameType), nullptr);
    EXPECT_EQ(DYNAMIC_DOWNCAST(CServerDlg, static_cast<CObject*>(nullptr)), nullptr);
}

}  // namespace
