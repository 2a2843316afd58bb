// The client page against stand-in servers inside this test's own network namespace: the
// search, the list, the row click and the Join rules.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include <wx/utils.h>

#include "GuiTestSupport.h"
#include "HostList.h"
#include "StandInResponder.h"
#include "UdpSocket.h"

using namespace gui;

namespace {

const char* const kMaps = "deathmatch { mapname testmap }";

std::vector<std::vector<std::string>> Rows(const CListCtrl& list)
{
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        std::vector<std::string> texts;
        for (int column = 0; column < 4; ++column)
            texts.push_back(list.GetItemText(row, column));
        rows.push_back(texts);
    }
    return rows;
}

// A server of a game type the launcher does not know, which the stand-in engine cannot be:
// answers queries on the servers' port from a thread of the test.
class UnlistedServer {
public:
    UnlistedServer()
    {
        ParseGuidText("{0218FA8B-515B-4BF2-9A5F-2F079D1759F3}", m_session.applicationGuid);
        for (int i = 0; i < 16; ++i)
            m_session.instanceGuid[i] = static_cast<uint8_t>(0xA0 + i);
        for (char c : std::string("mystery"))
            m_session.sessionName.insert(m_session.sessionName.end(), {static_cast<uint8_t>(c), 0});
        m_session.sessionName.insert(m_session.sessionName.end(), {0, 0});
        m_session.gameDescription = "CaptureTheFlag/ffire=100";
        m_session.flags = 0x0041;
        m_session.maxPlayers = 32;
        m_session.currentPlayers = 1;
        EXPECT_TRUE(m_socket.Open(5445, true, true));
        m_thread = std::thread([this] {
            uint8_t datagram[2048];
            while (!m_stop) {
                Ipv4Endpoint from;
                long size = m_socket.Receive(datagram, sizeof datagram, from, 20);
                if (size <= 0)
                    continue;
                for (const auto& answer : AnswerQuery(m_session, datagram, static_cast<size_t>(size)))
                    m_socket.SendTo(from, answer.data(), answer.size());
            }
        });
    }
    ~UnlistedServer()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    StandInSession m_session;
    UdpSocket m_socket;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class ClientPageWindow : public testing::Test {
protected:
    ClientPageWindow() : window(kMaps), standIns(window.Folder()) { SelectTab(window.Main().m_tabPages, 1); }
    ~ClientPageWindow() override { ClearHosts(); }
    LauncherWindow window;
    StandIns standIns;
    CClientDlg& client() { return window.Client(); }
};

TEST_F(ClientPageWindow, StartsWithFourEqualColumnsAndNothingToJoin)
{
    CListCtrl& list = client().m_listHosts;
    EXPECT_FALSE(Enabled(client().m_btnJoin));
    EXPECT_TRUE(Enabled(client().m_btnFind));
    EXPECT_EQ(Text(client().m_btnFind), "Find LAN Servers");
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetExtendedStyle(), static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
    EXPECT_TRUE(Native(list)->HasFlag(wxLC_SINGLE_SEL));
    EXPECT_TRUE(Native(list)->HasFlag(wxLC_HRULES | wxLC_VRULES));
    RECT rect;
    list.GetWindowRect(&rect);
    const int width = (rect.right - rect.left) / 4 - 1;
    const char* headings[] = {"Name", "Level", "Game Type", "Players"};
    for (int column = 0; column < 4; ++column) {
        char text[32] = "";
        LVCOLUMN info = {};
        info.mask = LVCF_TEXT | LVCF_WIDTH;
        info.pszText = text;
        info.cchTextMax = sizeof text;
        ASSERT_TRUE(list.GetColumn(column, &info));
        EXPECT_STREQ(text, headings[column]);
        EXPECT_EQ(info.cx, width);
    }
}

// Two servers and one of a game type the page does not list; rows in answer order.
TEST_F(ClientPageWindow, FindListsTheServersThatAnswerWithAListedGameType)
{
    standIns.Host(" -ltx user_net.ltx -external -start Server(arena2/ArtefactHunt/ffire=100/anum=10/ardelta=0/astime=5) client(localhost)",
                  "DRIFTER_STANDIN_PLAYERS=3");
    UnlistedServer unlisted;
    standIns.Host("-dedicated  -ltx user_net.ltx -external -start Server(testmap/TeamDeathmatch/ffire=100) client(localhost)",
                  "DRIFTER_STANDIN_PLAYERS=0");

    Click(client().m_btnFind);

    EXPECT_EQ(GetHostCount(), 3u);  // all three answered
    auto rows = Rows(client().m_listHosts);
    ASSERT_EQ(rows.size(), 2u);
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[1] < b[1]; });
    EXPECT_EQ(rows[0], (std::vector<std::string>{"localhost", "arena2", "ArtefactHunt", "2"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{"localhost", "testmap", "TeamDeathmatch", "-1"}));
    // Each row stores the index of its record, in the order the records were added.
    for (int row = 0; row < 2; ++row) {
        const HostRecord* record = GetHostRecord(client().m_listHosts.GetItemData(row));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(client().m_listHosts.GetItemText(row, 1), record->szLevel);
    }
    EXPECT_TRUE(Enabled(client().m_btnFind));
    EXPECT_FALSE(Enabled(client().m_btnJoin));
}

TEST_F(ClientPageWindow, ASecondSearchStartsFromAnEmptyList)
{
    standIns.Host(" -ltx user_net.ltx -external -start Server(arena2/Deathmatch/ffire=100) client(localhost)");
    Click(client().m_btnFind);
    ASSERT_EQ(client().m_listHosts.GetItemCount(), 1);
    Click(client().m_btnFind);
    EXPECT_EQ(client().m_listHosts.GetItemCount(), 1);
    EXPECT_EQ(GetHostCount(), 1u);
}

TEST_F(ClientPageWindow, NoServerLeavesTheListEmptyAndJoinDisabled)
{
    Click(client().m_btnFind);
    EXPECT_EQ(client().m_listHosts.GetItemCount(), 0);
    EXPECT_FALSE(Enabled(client().m_btnJoin));
    EXPECT_TRUE(Enabled(client().m_btnFind));
}

// The search cannot start while another program holds the launcher's own port.
TEST_F(ClientPageWindow, ASearchThatCannotStartLeavesFindUsable)
{
    int blocker = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(5446);
    ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    standIns.Host(" -ltx user_net.ltx -external -start Server(arena2/Deathmatch/ffire=100) client(localhost)");

    Click(client().m_btnFind);
    close(blocker);

    EXPECT_EQ(client().m_listHosts.GetItemCount(), 0);
    EXPECT_TRUE(Enabled(client().m_btnFind));
    EXPECT_FALSE(Enabled(client().m_btnJoin));
}

TEST_F(ClientPageWindow, OnlyAClickOnARowEnablesJoin)
{
    standIns.Host(" -ltx user_net.ltx -external -start Server(arena2/Deathmatch/ffire=100) client(localhost)");
    Click(client().m_btnFind);
    ASSERT_EQ(client().m_listHosts.GetItemCount(), 1);

    ClickListRow(client().m_listHosts, 0);
    EXPECT_TRUE(Enabled(client().m_btnJoin));
    ClickListRow(client().m_listHosts, -1);  // below the last row
    EXPECT_FALSE(Enabled(client().m_btnJoin));
    ClickListRow(client().m_listHosts, 0);
    EXPECT_TRUE(Enabled(client().m_btnJoin));

    CapturedEngineStarts starts;
    Click(client().m_btnJoin);
    EXPECT_FALSE(Enabled(client().m_btnJoin));  // until the next click on a row
    EXPECT_EQ(starts.Lines().size(), 1u);
    EXPECT_EQ(client().m_listHosts.GetItemCount(), 1);  // the list stays
}

// Selecting with the keyboard after a search leaves Join as it is.
TEST_F(ClientPageWindow, KeyboardSelectionLeavesJoinDisabled)
{
    standIns.Host(" -ltx user_net.ltx -external -start Server(arena2/Deathmatch/ffire=100) client(localhost)");
    standIns.Host(" -ltx user_net.ltx -external -start Server(dm2/Deathmatch/ffire=100) client(localhost)");
    Click(client().m_btnFind);
    ASSERT_EQ(client().m_listHosts.GetItemCount(), 2);

    auto* list = Native<wxListCtrl>(client().m_listHosts);
    list->SetFocus();
    Pump();
    wxUIActionSimulator input;
    input.Char(WXK_DOWN);
    input.Char(WXK_DOWN);
    EXPECT_TRUE(WaitUntil([&] { return client().m_listHosts.GetNextItem(-1, LVNI_SELECTED) >= 0; }));
    Pump();
    EXPECT_FALSE(Enabled(client().m_btnJoin));
}

static int Count(const std::string& text, const std::string& word)
{
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

// The window takes no input while a search runs: a click given meanwhile (here by another
// program, once the server has answered and the launcher is still waiting) is not handled
// afterwards, so it starts no second search.
TEST_F(ClientPageWindow, InputGivenDuringTheSearchIsDropped)
{
    standIns.Host(" -ltx user_net.ltx -external -start Server(arena2/Deathmatch/ffire=100) client(localhost)");
    const std::string answers = window.Folder().Path("host0.out");
    std::atomic<bool> clicked{false};
    std::thread clicker([&] {
        for (int i = 0; i < 2000 && Count(window.Folder().Read("host0.out"), "answered") == 0; ++i)
            wxMilliSleep(1);  // polls for the server's answer, the moment the search is running
        clicked = system("xdotool click 1") == 0;
    });
    RealClickCentre(Native(client().m_btnFind));  // the pointer stays on the button
    clicker.join();
    ASSERT_TRUE(clicked);
    Pump();
    WaitUntil([] { return false; }, 300);  // a second search would run in here

    EXPECT_EQ(Count(window.Folder().Read("host0.out"), "answered"), 1);
    EXPECT_EQ(client().m_listHosts.GetItemCount(), 1);
    EXPECT_TRUE(Enabled(client().m_btnFind));
}

// Join with the real mouse: a click on the row, then on Join; the stand-in records the client
// line with the name and the input flag as they are at the moment of the click.
TEST_F(ClientPageWindow, JoinStartsTheEngineWithTheClientLine)
{
    standIns.Host(" -ltx user_net.ltx -external -start Server(arena2/Deathmatch/ffire=100) client(localhost)");
    Click(client().m_btnFind);
    ASSERT_EQ(client().m_listHosts.GetItemCount(), 1);
    standIns.WaitForLines(1);
    const std::size_t before = standIns.RecordedLines().size();

    auto* list = Native<wxListCtrl>(client().m_listHosts);
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(0, row));
    RealClick(list, wxPoint(row.GetX() + 20, row.GetY() + row.GetHeight() / 2));
    ASSERT_TRUE(WaitUntil([&] { return Enabled(client().m_btnJoin); }));

    TypeText(window.Main().m_editPlayerName, "Player1");
    Toggle(window.Main().m_chkNoInput);
    RealClickCentre(Native(client().m_btnJoin));

    ASSERT_TRUE(standIns.WaitForLines(before + 1));
    EXPECT_EQ(standIns.RecordedLines().back(),
              "qx_3da.exe -i  -ltx user_net.ltx -external -start Server(arena2/deathmatch) client(localhost/name=Player1)");
    EXPECT_FALSE(Enabled(client().m_btnJoin));
}

TEST_F(ClientPageWindow, JoinWithoutASelectedRowStartsNothing)
{
    standIns.Host(" -ltx user_net.ltx -external -start Server(arena2/Deathmatch/ffire=100) client(localhost)");
    Click(client().m_btnFind);
    ClickListRow(client().m_listHosts, 0);
    client().m_listHosts.SetItemState(0, 0, LVIS_SELECTED);  // the program's change: no notification
    Pump();
    ASSERT_TRUE(Enabled(client().m_btnJoin));

    CapturedEngineStarts starts;
    Click(client().m_btnJoin);
    EXPECT_TRUE(starts.Lines().empty());
    EXPECT_FALSE(Enabled(client().m_btnJoin));
}

// A server whose map name goes beyond ASCII is listed and joined by that name, whatever locale
// the environment names: the launcher's narrow text is UTF-8 on Linux.
TEST_F(ClientPageWindow, AServerWithAUtf8NameIsListedAndJoined)
{
    const std::string level = "Z\xC3\xBCrich-\xC3\x98_\xE6\x9D\xB1\xE4\xBA\xAC";  // Zürich-Ø_東京
    standIns.Host(" -ltx user_net.ltx -external -start Server(" + level + "/Deathmatch/ffire=100) client(localhost)");
    Click(client().m_btnFind);
    ASSERT_EQ(client().m_listHosts.GetItemCount(), 1);
    EXPECT_EQ(client().m_listHosts.GetItemText(0, 1), level);
    standIns.WaitForLines(1);
    const std::size_t before = standIns.RecordedLines().size();

    ClickListRow(client().m_listHosts, 0);
    ASSERT_TRUE(Enabled(client().m_btnJoin));
    Click(client().m_btnJoin);
    ASSERT_TRUE(standIns.WaitForLines(before + 1));
    EXPECT_EQ(standIns.RecordedLines().back(),
              "qx_3da.exe  -ltx user_net.ltx -external -start Server(" + level + "/deathmatch) client(localhost)");
}

}  // namespace
