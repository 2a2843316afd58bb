/*
 * Collects what the GUI tests share on every backend: recorded message boxes, a UDP responder
 * thread, a launcher window and readers that turn controls into plain values. Setup happens in
 * constructors and is undone in destructors, so a test uses a local object for each. Box texts
 * pass through the layer's hook into one list shared by the file. Text, Shown and Enabled accept a
 * control without a window, which lets the failure report describe a missing one.
 */
#include "GuiSuite.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <random>
#include <thread>

#include "DirectPlay8.h"
#include "EnumPacket.h"
#include "HostEnumeration.h"
#include "StandInResponder.h"
#include "UdpSocket.h"
#include "afx/AfxTestHooks.h"

namespace gui {

// ADD_FAILURE records the failure without leaving the test. The handle is tested first because a
// missing control would also count as not shown.
void ReportUnreachable(const char* action, const CWnd& control)
{
    ADD_FAILURE() << action << ": control " << control.GetDlgCtrlID() << " \"" << Text(control) << "\" is "
                  << (control.m_hWnd == nullptr ? "missing"
                          : !Shown(control)     ? "hidden"
                                                : "disabled");
}

// ---- message boxes ------------------------------------------------------------------------

static std::vector<MessageBoxSeen> g_captured;

static int CaptureMessageBox(HWND, const char* text, const char* caption, UINT)
{
    // Both strings must be non-null, as each is copied into a std::string. The IDOK below lets the
    // caller go on as if the user had pressed OK.
    g_captured.push_back(MessageBoxSeen{text, caption});
    return IDOK;
}

CapturedMessageBoxes::CapturedMessageBoxes()
{
    // The list and the hook are global, so keep one object alive at a time: a second would clear
    // the first one's records, and its end would remove the hook for both.
    g_captured.clear();
    afxTestHooks.messageBox = CaptureMessageBox;
}

CapturedMessageBoxes::~CapturedMessageBoxes()
{
    afxTestHooks.messageBox = nullptr;
}

const std::vector<MessageBoxSeen>& CapturedMessageBoxes::Seen() const
{
    return g_captured;
}

// ---- the stand-in's log -------------------------------------------------------------------

std::vector<std::string> StandIns::RecordedLines() const
{
    std::vector<std::string> lines;
    // Opened anew on each call, so lines added since the last call appear; a log that does not
    // exist yet gives an empty list.
    std::ifstream log(m_log, std::ios::binary);
    std::string line;
    while (std::getline(log, line))
        lines.push_back(line);
    return lines;
}

bool StandIns::WaitForLines(std::size_t count) const
{
    return WaitUntil([&] { return RecordedLines().size() >= count; });
}

// ---- a server of the test's own -----------------------------------------------------------

struct AnsweringServer::State {
    StandInSession session;
    UdpSocket socket;
    std::atomic<bool> stop{false};
    std::thread thread;
};

AnsweringServer::AnsweringServer(const std::string& map, const std::string& gameDescription, unsigned currentPlayers)
    : m_state(new State)
{
    StandInSession& session = m_state->session;
    static_assert(sizeof GAME_APP_GUID == sizeof session.applicationGuid, "a GUID is its 16 bytes on the wire");
    std::memcpy(session.applicationGuid, &GAME_APP_GUID, sizeof session.applicationGuid);
    std::random_device random;
    for (uint8_t& b : session.instanceGuid)
        b = static_cast<uint8_t>(random());
    // Widens each byte to one UTF-16 unit, which keeps ASCII names intact: "ab" becomes 0x61,
    // 0x62.
    const std::u16string name(map.begin(), map.end());
    session.sessionName = Utf16LeWithTerminator(name.c_str());
    session.gameDescription = gameDescription;
    session.flags = DPNSESSION_CLIENT_SERVER | DPNSESSION_NODPNSVR;
    session.maxPlayers = 32;
    session.currentPlayers = currentPlayers;
    EXPECT_TRUE(StartSocketLayer());
    EXPECT_TRUE(m_state->socket.Open(HOST_PORT, true, true));
    // The session is complete by now and not written again, so the thread reads it without a lock.
    // The plain pointer stays valid because the destructor joins the thread before m_state is
    // freed.
    State* state = m_state.get();
    m_state->thread = std::thread([state] {
        std::vector<uint8_t> buffer(65536);
        while (!state->stop) {
            Ipv4Endpoint from;
            const long size = state->socket.Receive(buffer.data(), buffer.size(), from, 20);
            if (size <= 0)
                continue;
            for (const std::vector<uint8_t>& answer :
                 AnswerQuery(state->session, buffer.data(), static_cast<size_t>(size)))
                state->socket.SendTo(from, answer.data(), answer.size());
        }
    });
}

AnsweringServer::~AnsweringServer()
{
    // The thread uses the socket until join returns, so the socket is closed only after that and
    // the socket layer stopped last.
    m_state->stop = true;
    m_state->thread.join();
    m_state->socket.Close();
    StopSocketLayer();
}

// ---- the main window ------------------------------------------------------------------------

LauncherWindow::LauncherWindow(const std::string& mapList)
{
    if (!mapList.empty())
        m_folder.Write("map_list.ltx", mapList);
    m_dlg = new CLauncherDlg;
    EXPECT_TRUE(m_dlg->Create(IDD_DRIFTER_NET_DIALOG));
    WaitUntilShown(*m_dlg);
}

LauncherWindow::~LauncherWindow()
{
    m_dlg->DestroyWindow();
    delete m_dlg;
    Pump();
}

// ---- reading --------------------------------------------------------------------------------

std::string Text(const CWnd& wnd)
{
    std::string text;
    if (wnd.m_hWnd != nullptr)
        wnd.GetWindowText(text);
    return text;
}

bool Shown(const CWnd& wnd)
{
    return wnd.m_hWnd != nullptr && wnd.IsWindowVisible() != FALSE;
}

bool Enabled(const CWnd& wnd)
{
    return wnd.m_hWnd != nullptr && wnd.IsWindowEnabled() != FALSE;
}

std::vector<std::string> ListEntries(const CListBox& list)
{
    std::vector<std::string> entries;
    for (int i = 0; i < list.GetCount(); ++i) {
        std::string entry;
        list.GetText(i, entry);
        entries.push_back(entry);
    }
    return entries;
}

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

int CheckedGameType(SVGameTypeDlg& page)
{
    // The result is the index plus one: with only the team choice checked, i is 1 and the result
    // 2.
    const CButton* choices[] = {&page.m_radioDeathmatch, &page.m_radioTeamDeathmatch, &page.m_radioArtefactHunt};
    for (int i = 0; i < 3; ++i)
        if (choices[i]->GetCheck() == BST_CHECKED)
            return i + 1;
    return 0;
}

}  // namespace gui
