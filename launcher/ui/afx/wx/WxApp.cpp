// Start-up and clean-up of wxWidgets, message boxes, icons, painting and the busy state.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/apptrait.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/weakref.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/icon.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/init.h>
#include <wx/settings.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include "../AfxBackend.h"
#include "WxWindows.h"

namespace {

class LayerApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Two GTK settings, which wxWidgets does not expose, for Win32's behaviour: a click in a
// trackbar's channel moves it by a page (GTK's default is to jump to the click), and a
// control's change of state shows at once (GTK's theme fades it in over a fifth of a second,
// so a button disabled just before the thread blocks would be drawn half faded).
void MakeControlsBehaveAsOnWin32()
{
    using GetSettings = void* (*)();
    using SetProperty = void (*)(void*, const char*, ...);
    auto getSettings = reinterpret_cast<GetSettings>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    auto setProperty = reinterpret_cast<SetProperty>(dlsym(RTLD_DEFAULT, "g_object_set"));
    if (getSettings == nullptr || setProperty == nullptr)
        return;
    if (void* settings = getSettings())
        setProperty(settings, "gtk-primary-button-warps-slider", 0, "gtk-enable-animations", 0,
                    static_cast<void*>(nullptr));
}

void ReportAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    std::fprintf(stderr, "%s:%d: %s: wxWidgets assertion \"%s\" failed: %s\n",
                 static_cast<const char*>(file.utf8_str()), line, static_cast<const char*>(func.utf8_str()),
                 static_cast<const char*>(cond.utf8_str()), static_cast<const char*>(msg.utf8_str()));
}

int g_busyDepth = 0;

// Icons are shared by every window that shows them and live until the window system ends.
std::map<UINT, wxIcon*> g_icons;

}  // namespace

using namespace AfxWx;

bool AfxBackend::Startup(int& argc, char** argv)
{
    wxApp::SetInstance(new LayerApp);
    if (!wxEntryStart(argc, argv))
        return false;
    wxSetAssertHandler(ReportAssert);
    if (!wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return false;
    }
    MakeControlsBehaveAsOnWin32();
    return true;
}

void AfxBackend::Shutdown()
{
    for (auto& [id, icon] : g_icons)
        delete icon;
    g_icons.clear();
    wxEntryCleanup();
}

std::string AfxBackend::ModuleFileName()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "";
    path[n] = '\0';
    return path;
}

HICON AfxBackend::LoadIconResource(UINT nID)
{
    if (auto it = g_icons.find(nID); it != g_icons.end())
        return reinterpret_cast<HICON>(it->second);
    const AfxIconImage* image = AfxFindIcon(nID);
    if (image == nullptr)
        return nullptr;

    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    wxBitmap bitmap = wxBitmap::NewFromPNGData(image->png, image->pngSize);
    if (!bitmap.IsOk())
        return nullptr;
    auto* icon = new wxIcon;
    icon->CopyFromBitmap(bitmap);
    g_icons[nID] = icon;
    return reinterpret_cast<HICON>(icon);
}

HDC AfxBackend::BeginPaint(HWND hWnd)
{
    return reinterpret_cast<HDC>(new wxPaintDC(Window(hWnd)));
}

void AfxBackend::EndPaint(HWND, HDC hDC)
{
    delete reinterpret_cast<wxPaintDC*>(hDC);
}

void AfxBackend::DrawIcon(HDC hDC, int x, int y, HICON hIcon)
{
    if (hDC != nullptr && hIcon != nullptr)
        reinterpret_cast<wxPaintDC*>(hDC)->DrawIcon(*reinterpret_cast<wxIcon*>(hIcon), x, y);
}

int GetSystemMetrics(int nIndex)
{
    if (nIndex == SM_CXICON || nIndex == SM_CYICON) {
        int size = wxSystemSettings::GetMetric(nIndex == SM_CXICON ? wxSYS_ICON_X : wxSYS_ICON_Y);
        return size > 0 ? size : 32;
    }
    return 0;
}

int AfxBackend::ShowMessageBox(HWND hWndOwner, const char* text, const char* caption, UINT type)
{
    long style = wxOK | wxCENTRE;
    style |= (type & MB_ICONEXCLAMATION) == MB_ICONEXCLAMATION ? wxICON_EXCLAMATION : wxICON_NONE;
    // The generic box: drawn by wxWidgets itself, with the same look on every desktop.
    wxGenericMessageDialog box(Window(hWndOwner), FromNarrow(text), FromNarrow(caption), style);
    box.ShowModal();
    return IDOK;
}

// The thread blocks next: what the windows should show by now (an emptied list, a disabled
// button) is painted first, as Win32 paints a disabled button at once, so that the player
// sees the busy state rather than a window that looks as it did. GTK restyles a widget whose
// state changed in a cycle of its own, so the pending window-system events are handled
// before the windows paint; input waits (and is dropped when the busy state ends).
void AfxBackend::BeginWaitCursor()
{
    if (g_busyDepth++ != 0)
        return;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    std::unique_ptr<wxEventLoopBase> ownLoop;
    if (loop == nullptr) {
        ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = ownLoop.get();
    }
    loop->YieldFor(wxEVT_CATEGORY_UI);
    for (wxWindow* topLevel : wxTopLevelWindows)
        topLevel->Update();
    wxBeginBusyCursor();
}

// Drops the user's input while it is installed; a close among it (Escape, or the window
// manager's close: the close box, Alt+F4) is kept for the window it was meant for.
class InputDropper : public wxEventFilter {
public:
    InputDropper() { wxEvtHandler::AddFilter(this); }
    ~InputDropper() override { wxEvtHandler::RemoveFilter(this); }
    InputDropper(const InputDropper&) = delete;
    InputDropper& operator=(const InputDropper&) = delete;

    wxWindow* Closing() const { return m_closing; }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        // A checked cast: the object may be the application itself (idle events), and
        // the wx cast macro downcasts before it checks.
        wxWindow* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (type == wxEVT_CLOSE_WINDOW) {
            m_closing = window;
            return Event_Processed;
        }
        if (event.GetEventCategory() != wxEVT_CATEGORY_USER_INPUT)
            return Event_Skip;
        if (type == wxEVT_CHAR_HOOK && static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE && window != nullptr)
            m_closing = wxGetTopLevelParent(window);
        return Event_Processed;
    }

private:
    wxWindow* m_closing = nullptr;
};

void AfxBackend::EndWaitCursor()
{
    if (--g_busyDepth != 0)
        return;
    wxWindow* closing = nullptr;
    {
        // What the user did while the thread was busy is waiting in the queue; handle the
        // queue once with the input dropped before any window sees it. A close is not lost
        // with it: the window gets it as its close box's, once the work that made the thread
        // busy has returned.
        InputDropper dropper;
        wxTheApp->Yield(true);
        closing = dropper.Closing();
    }
    if (closing != nullptr) {
        wxWeakRef<wxWindow> window(closing);
        wxTheApp->CallAfter([window] {
            if (window != nullptr)
                window->Close();
        });
    }
    wxEndBusyCursor();
}
