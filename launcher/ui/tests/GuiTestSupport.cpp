#include "GuiTestSupport.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/stopwatch.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "StartEngine.h"
#include "afx/AfxTestHooks.h"

extern char** environ;

namespace gui {

wxNotebook* Strip(const CTabCtrl& tab)
{
    return AfxWx::Info(tab.m_hWnd)->notebook;
}

// Several passes, because a handler run in one pass can queue events for the next. The argument
// true makes a nested Yield return quietly instead of raising an assertion.
void Pump()
{
    for (int i = 0; i < 3; ++i)
        wxTheApp->Yield(true);
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    wxStopWatch watch;
    for (;;) {
        wxTheApp->Yield(true);
        // Tested before the clock, so the condition is tried at least once, even with a time of 0,
        // and a success found late still counts.
        if (condition())
            return true;
        if (watch.Time() > timeoutMs)
            return false;
        wxMilliSleep(2);  // a poll interval, not a synchronisation: the loop waits for the condition
    }
}

ScratchFolder::ScratchFolder()
{
    // A writable array, since mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/drifter-ui-test-XXXXXX";
    m_path = mkdtemp(pattern);
    // Saved before the change of directory, as the destructor has to return there.
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(m_path);
}

ScratchFolder::~ScratchFolder()
{
    // Leaves the folder before deleting it. The error_code overload keeps a failed removal from
    // throwing out of the destructor.
    std::filesystem::current_path(m_previous);
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void ScratchFolder::Write(const std::string& name, const std::string& content) const
{
    // The temporary stream closes at the end of the statement, so the content is on file when
    // Write returns. An existing file is replaced.
    std::ofstream(Path(name), std::ios::binary) << content;
}

// A file that does not exist reads as an empty string, which lets Host poll for output before
// there is any.
std::string ScratchFolder::Read(const std::string& name) const
{
    std::ifstream file(Path(name), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

static void ExpectReachable(const CWnd& wnd)
{
    ASSERT_NE(wnd.m_hWnd, nullptr);
    ASSERT_TRUE(Shown(wnd)) << "the user cannot reach a hidden control";
    // In wx, IsEnabled also takes the parents into account, unlike Enabled in this file, which
    // asks for the window's own state.
    ASSERT_TRUE(Native(wnd)->IsEnabled()) << "the user cannot use a disabled control";
}

void Click(CWnd& button)
{
    ExpectReachable(button);
    wxWindow* window = Native(button);
    wxCommandEvent click(wxEVT_BUTTON, window->GetId());
    click.SetEventObject(window);
    window->ProcessWindowEvent(click);
    Pump();
}

void Toggle(CButton& checkBox)
{
    ExpectReachable(checkBox);
    auto* box = Native<wxCheckBox>(checkBox);
    // SetValue sends no event in wx, so one is made by hand below. The new state is set first, so
    // that a handler reading the box sees what the event reports.
    box->SetValue(!box->GetValue());
    wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
    click.SetEventObject(box);
    click.SetInt(box->GetValue());
    box->ProcessWindowEvent(click);
    Pump();
}

// GTK moves the group's mark to the clicked button before telling anyone.
void PickRadio(CButton& radio)
{
    ExpectReachable(radio);
    auto* button = Native<wxRadioButton>(radio);
    button->SetValue(true);
    wxCommandEvent click(wxEVT_RADIOBUTTON, button->GetId());
    click.SetEventObject(button);
    click.SetInt(1);
    button->ProcessWindowEvent(click);
    Pump();
}

void SelectListEntry(CListBox& list, int index)
{
    ExpectReachable(list);
    auto* box = Native<wxListBox>(list);
    // Selecting from code is silent in wx, hence the event that follows with the same index.
    box->SetSelection(index);
    wxCommandEvent select(wxEVT_LISTBOX, box->GetId());
    select.SetEventObject(box);
    select.SetInt(index);
    box->ProcessWindowEvent(select);
    Pump();
}

void SelectTab(CTabCtrl& tab, int index)
{
    ExpectReachable(tab);
    Strip(tab)->SetSelection(static_cast<size_t>(index));  // sends the notebook's events
    Pump();
}

// The caller chooses the kind of scroll event with how, for instance wxEVT_SCROLL_THUMBTRACK for a
// thumb still being dragged. The slider already holds the position when the handler runs.
void MoveSlider(CSliderCtrl& slider, int position, wxEventType how)
{
    ExpectReachable(slider);
    auto* control = Native<wxSlider>(slider);
    control->SetValue(position);
    wxScrollEvent move(how, control->GetId(), position, wxHORIZONTAL);
    move.SetEventObject(control);
    control->ProcessWindowEvent(move);
    Pump();
}

// The generic wxListCtrl draws its rows in a child window, and that child handles the mouse; the
// first child is taken as that window.
static wxWindow* RowsWindow(wxListCtrl* list)
{
    return list->GetChildren().empty() ? nullptr : list->GetChildren().front();
}

void ClickListRow(CListCtrl& list, int row)
{
    ExpectReachable(list);
    auto* control = Native<wxListCtrl>(list);
    wxWindow* rows = RowsWindow(control);
    ASSERT_NE(rows, nullptr);
    wxPoint at;
    if (row >= 0) {
        wxRect rect;
        ASSERT_TRUE(control->GetItemRect(row, rect));
        // The item's rectangle is relative to the list control, while the event needs coordinates
        // of the rows window, so the point goes by way of the screen. A row 20 pixels high is hit
        // 10 below its top and 10 from its left edge.
        at = rows->ScreenToClient(control->ClientToScreen(rect.GetPosition() + wxPoint(10, rect.GetHeight() / 2)));
    } else {
        // Five pixels above the bottom edge; this misses the rows only while they do not fill the
        // window.
        at = wxPoint(10, rows->GetClientSize().GetHeight() - 5);
    }
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent mouse(type);
        mouse.SetPosition(at);
        mouse.SetEventObject(rows);
        mouse.m_leftDown = type == wxEVT_LEFT_DOWN;
        rows->ProcessWindowEvent(mouse);
    }
    Pump();
}

void TypeText(CEdit& edit, const std::string& text)
{
    ExpectReachable(edit);
    // SetValue, unlike ChangeValue, sends the text event, so the dialog's handlers notice the new
    // content. The text must be UTF-8.
    Native<wxTextCtrl>(edit)->SetValue(wxString::FromUTF8(text));
    Pump();
}

void RealClick(wxWindow* window, wxPoint inWindow)
{
    ASSERT_TRUE(WaitUntil([window] { return window->IsShownOnScreen(); }));
    wxUIActionSimulator input;
    input.MouseMove(window->ClientToScreen(inWindow));
    // Lets the window take in the pointer's move before the button goes down.
    Pump();
    input.MouseClick();
    Pump();
}

void RealClickCentre(wxWindow* window)
{
    wxSize size = window->GetClientSize();
    RealClick(window, wxPoint(size.GetWidth() / 2, size.GetHeight() / 2));
}

static std::vector<MessageBoxSeen> g_boxes;

static int CaptureMessageBox(HWND, const char* text, const char* caption, UINT)
{
    g_boxes.push_back({text, caption});
    return IDOK;
}

CapturedMessageBoxes::CapturedMessageBoxes()
{
    g_boxes.clear();
    afxTestHooks.messageBox = CaptureMessageBox;
}

CapturedMessageBoxes::~CapturedMessageBoxes()
{
    afxTestHooks.messageBox = nullptr;
}

const std::vector<MessageBoxSeen>& CapturedMessageBoxes::Seen() const
{
    return g_boxes;
}

static std::vector<std::string> g_lines;

// Copies the line, so the caller's buffer need not outlive the call.
static void CaptureStart(const char* line)
{
    g_lines.push_back(line);
}

CapturedEngineStarts::CapturedEngineStarts()
{
    // The list and the starter are global, so only one capture object may live at a time.
    g_lines.clear();
    SetEngineStarter(CaptureStart);
}

CapturedEngineStarts::~CapturedEngineStarts()
{
    SetEngineStarter(nullptr);
}

const std::vector<std::string>& CapturedEngineStarts::Lines() const
{
    return g_lines;
}

std::string StandInProgram()
{
    return STANDIN_ENGINE;
}

StandIns::StandIns(const ScratchFolder& folder) : m_folder(folder), m_log(folder.Path("standin.log"))
{
    // Processes started from now on inherit this variable, so the object must exist before the
    // first engine start. The folder is kept by reference and must outlive it.
    setenv("DRIFTER_STANDIN_LOG", m_log.c_str(), 1);
}

// The engines the launcher started are this process's children; each is ended by its id.
static std::vector<int> ChildProcesses()
{
    std::vector<int> children;
    // Linux lists children per thread, so the lists of all threads are joined.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream list(task.path() / "children");
        int pid;
        while (list >> pid)
            children.push_back(pid);
    }
    return children;
}

StandIns::~StandIns()
{
    // The exe link in /proc holds a resolved path, so the program's path is resolved too before
    // the two are compared. Children running another program are left alone.
    const std::string standIn = std::filesystem::canonical(StandInProgram());
    for (int pid : ChildProcesses()) {
        std::error_code error;
        auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
        if (!error && exe == standIn)
            kill(pid, SIGTERM);
    }
    // Collects the ended hosts so that they do not remain as zombies. This comes after the
    // signals, since waiting for a host still running would block.
    for (int pid : m_hosts)
        waitpid(pid, nullptr, 0);
    unsetenv("DRIFTER_STANDIN_LOG");
}

std::vector<std::string> StandIns::RecordedLines() const
{
    std::vector<std::string> lines;
    std::ifstream log(m_log);
    std::string line;
    while (std::getline(log, line))
        lines.push_back(line);
    return lines;
}

bool StandIns::WaitForLines(std::size_t count) const
{
    return WaitUntil([&] { return RecordedLines().size() >= count; });
}

void StandIns::Host(const std::string& serverArguments, const std::string& environment)
{
    const std::string out = m_folder.Path("host" + std::to_string(m_hosts.size()) + ".out");
    std::vector<std::string> words = {"qx_3da.exe"};
    std::string rest = serverArguments;
    std::size_t start = 0;
    for (;;) {
        // Splits at every single blank, without quoting: "a b" gives the words a and b, while two
        // blanks in a row give an empty word between them.
        std::size_t blank = rest.find(' ', start);
        words.push_back(rest.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos)
            break;
        start = blank + 1;
    }
    // Pointers are taken only once words is complete, because a later push_back could move the
    // strings. The same holds for env and envp.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.push_back(*e);
    if (!environment.empty())
        env.push_back(environment);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, StandInProgram().c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Recorded before the wait, so the destructor also collects a host that never reports. The
    // count also numbers the output files: host0.out, then host1.out.
    m_hosts.push_back(pid);
    // Read adds the folder itself, so the full path is cut to the part after the last slash.
    ASSERT_TRUE(WaitUntil([&] { return m_folder.Read(out.substr(out.rfind('/') + 1)).find("hosting") != std::string::npos; }))
        << "the stand-in server did not start hosting";
}

LauncherWindow::LauncherWindow(const std::string& mapList)
{
    if (!mapList.empty())
        m_folder.Write("map_list.ltx", mapList);
    m_dlg = new CLauncherDlg;
    m_dlg->Create(IDD_DRIFTER_NET_DIALOG);
    WaitUntil([this] { return Native(*m_dlg)->IsShownOnScreen(); });
    // Without a window manager nothing gives the window the keyboard: ask for it.
    Native(*m_dlg)->Raise();
    // Waits at most a second and ignores the result, so a window that never becomes active only
    // delays the test.
    WaitUntil([this] { return Native<wxTopLevelWindow>(*m_dlg)->IsActive(); }, 1000);
    Pump();
}

LauncherWindow::~LauncherWindow()
{
    // The native window goes before the object attached to it; the final Pump handles events still
    // queued, so they do not run in the next test.
    m_dlg->DestroyWindow();
    delete m_dlg;
    Pump();
}

bool Shown(const CWnd& wnd)
{
    return wnd.IsWindowVisible() != FALSE;
}

bool Enabled(const CWnd& wnd)
{
    return wnd.IsWindowEnabled() != FALSE;
}

std::string Text(const CWnd& wnd)
{
    std::string text;
    wnd.GetWindowText(text);
    return text;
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

// The first checked button decides, in the page's order: deathmatch 1, team deathmatch 2, artefact
// hunt 3.
int CheckedGameType(SVGameTypeDlg& page)
{
    if (page.m_radioDeathmatch.GetCheck() == BST_CHECKED)
        return 1;
    if (page.m_radioTeamDeathmatch.GetCheck() == BST_CHECKED)
        return 2;
    if (page.m_radioArtefactHunt.GetCheck() == BST_CHECKED)
        return 3;
    return 0;
}

}  // namespace gui
