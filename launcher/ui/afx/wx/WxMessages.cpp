// The window and control messages of the layer, answered with wxWidgets controls. Changes
// made here send no events (ChangeValue, ChangeSelection, ...), as Win32 sends no
// notification for a change the program makes.
#include <algorithm>
#include <cstring>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "../AfxBackend.h"
#include "../CWnd.h"
#include "WxWindows.h"

namespace AfxWx {

// FromNarrow and ToNarrow must both go through this one converter: a byte that is not valid UTF-8
// is restored only if it is read back with the mapping that encoded it. A strict UTF-8 converter
// would fail on such a byte and lose the whole text.
static wxMBConvUTF8& Utf8()
{
    static wxMBConvUTF8 conv(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return conv;
}

// A null pointer counts as empty text, so WM_SETTEXT with a null lParam clears the window's text.
wxString FromNarrow(const char* text)
{
    return wxString(text != nullptr ? text : "", Utf8());
}

// The result is measured in UTF-8 bytes, and so are the lengths reported by the length messages
// below: a text of one "é" has length 2.
std::string ToNarrow(const wxString& text)
{
    const wxCharBuffer buffer = text.mb_str(Utf8());
    return std::string(buffer.data(), buffer.length());
}

// The capacity includes the terminator. With "hello" and a capacity of 4, n becomes min(5, 3) = 3,
// the buffer receives "hel" and a NUL, and 3 is returned.
int CopyOut(const std::string& text, char* buffer, int capacity)
{
    // With no room even for the terminator nothing is written, so the caller's buffer keeps
    // whatever it held.
    if (buffer == nullptr || capacity == 0)
        return 0;
    std::size_t n = text.size();
    // A negative capacity skips this limit; the caller must then have sized the buffer from the
    // matching length message, plus one for the terminator.
    if (capacity > 0)
        n = std::min(n, static_cast<std::size_t>(capacity - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

static const char* Text(LPARAM lParam)
{
    return reinterpret_cast<const char*>(lParam);
}

static char* Buffer(LPARAM lParam)
{
    return reinterpret_cast<char*>(lParam);
}

// Edit and combo boxes keep their content as a value and top-level windows as a title, so the
// label is only the last resort. The static casts rely on info->kind matching the real control
// class; info may be null, and then only title or label apply.
static wxString WindowText(wxWindow* window, WindowInfo* info)
{
    if (info != nullptr && info->kind == Kind::Edit)
        return static_cast<wxTextCtrl*>(window)->GetValue();
    if (info != nullptr && info->kind == Kind::ComboBox)
        return static_cast<wxComboBox*>(window)->GetValue();
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(window))
        return top->GetTitle();
    return window->GetLabel();
}

// The cases are the same and in the same order as in WindowText, so that WM_GETTEXT reads from the
// place WM_SETTEXT wrote to. A kind added to one needs adding to the other.
static void SetText(wxWindow* window, WindowInfo* info, const wxString& text)
{
    if (info != nullptr && info->kind == Kind::Edit)
        static_cast<wxTextCtrl*>(window)->ChangeValue(text);
    else if (info != nullptr && info->kind == Kind::ComboBox)
        static_cast<wxComboBox*>(window)->ChangeValue(text);
    else if (auto* top = dynamic_cast<wxTopLevelWindow*>(window))
        top->SetTitle(text);
    else
        window->SetLabel(text);
}

// SendMsg lets only BM_GETCHECK and BM_SETCHECK through, so whatever is not the query is treated
// as the set. A push button has no check state and answers 0 to both.
static LRESULT ButtonMessage(wxWindow* window, WindowInfo& info, UINT message, WPARAM wParam)
{
    if (info.kind == Kind::CheckBox) {
        auto* box = static_cast<wxCheckBox*>(window);
        if (message == BM_GETCHECK)
            return box->GetValue() ? BST_CHECKED : BST_UNCHECKED;
        // Any state other than BST_CHECKED clears the box, as it has just two states here.
        box->SetValue(wParam == BST_CHECKED);
        return 0;
    }
    if (info.kind == Kind::RadioButton) {
        auto* radio = static_cast<wxRadioButton*>(window);
        // The answer comes from the group's record and not from the control, because GTK moves its
        // own mark to a clicked button before the program has set anything.
        if (message == BM_GETCHECK)
            return info.group->checked == radio ? BST_CHECKED : BST_UNCHECKED;
        // Clearing the recorded button hands the mark to the hidden member; clearing any other
        // button leaves the record as it is.
        if (wParam == BST_CHECKED)
            info.group->checked = radio;
        else if (info.group->checked == radio)
            info.group->checked = info.group->none;
        // This runs even if the record did not change, since a click may have moved GTK's mark
        // away from the recorded button. The group's `checked` and `none` must therefore be filled
        // in before the first BM_SETCHECK.
        info.group->checked->SetValue(true);
        return 0;
    }
    return 0;
}

// wParam is read as an index up front, but it has that meaning only for the messages that name an
// entry. Messages without a case answer 0.
static LRESULT ListBoxMessage(wxListBox* list, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int count = static_cast<int>(list->GetCount());
    const int index = static_cast<int>(wParam);
    switch (message) {
    case LB_ADDSTRING:
        // Append returns the position of the new entry, which is also what the sender of
        // LB_ADDSTRING expects.
        return list->Append(FromNarrow(Text(lParam)));
    case LB_RESETCONTENT:
        list->Clear();
        return 0;
    case LB_GETCOUNT:
        return count;
    case LB_GETCURSEL:
        return list->GetSelection() == wxNOT_FOUND ? LB_ERR : list->GetSelection();
    case LB_SETCURSEL:
        if (index < 0 || index >= count) {
            list->SetSelection(wxNOT_FOUND);
            return LB_ERR;  // -1 clears the selection, and Win32 answers LB_ERR for it too
        }
        list->SetSelection(index);
        return index;
    case LB_GETTEXTLEN:
        // The terminator is not counted, so a buffer for LB_GETTEXT needs one character more than
        // this.
        return index >= 0 && index < count ? static_cast<LRESULT>(ToNarrow(list->GetString(index)).size()) : LB_ERR;
    case LB_GETTEXT:
        if (index < 0 || index >= count)
            return LB_ERR;
        // The message carries no buffer size, hence the -1: the text is copied whole.
        return CopyOut(ToNarrow(list->GetString(index)), Buffer(lParam), -1);
    }
    return 0;
}

static LRESULT ComboBoxMessage(wxComboBox* combo, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int count = static_cast<int>(combo->GetCount());
    const int index = static_cast<int>(wParam);
    // An index of -1 is invalid like one past the end; CB_SETCURSEL relies on that to clear the
    // selection.
    const bool valid = index >= 0 && index < count;
    switch (message) {
    case CB_ADDSTRING:
        return combo->Append(FromNarrow(Text(lParam)));
    case CB_RESETCONTENT:
        combo->Clear();
        return 0;
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return combo->GetSelection() == wxNOT_FOUND ? CB_ERR : combo->GetSelection();
    case CB_SETCURSEL:
        // As in a Win32 drop-down box, no selection also empties the edit field (GTK keeps
        // the text of the entry that was chosen).
        combo->SetSelection(valid ? index : wxNOT_FOUND);
        if (!valid)
            combo->ChangeValue(wxEmptyString);
        return valid ? index : CB_ERR;
    case CB_GETLBTEXTLEN:
        return valid ? static_cast<LRESULT>(ToNarrow(combo->GetString(index)).size()) : CB_ERR;
    case CB_GETLBTEXT:
        return valid ? CopyOut(ToNarrow(combo->GetString(index)), Buffer(lParam), -1) : CB_ERR;
    case CB_GETITEMDATA:
        // An entry whose data is itself -1 cannot be told from the CB_ERR of a bad index.
        return valid ? reinterpret_cast<LRESULT>(combo->GetClientData(index)) : CB_ERR;
    case CB_SETITEMDATA:
        if (!valid)
            return CB_ERR;
        // The value is stored as an untyped pointer, which wxWidgets does not delete; anything it
        // refers to stays the program's to free.
        combo->SetClientData(index, reinterpret_cast<void*>(lParam));
        return 0;
    }
    return 0;
}

// The control's own window is a panel, so the work is done on the strip held in info.notebook,
// which must exist before any message arrives.
static LRESULT TabMessage(WindowInfo& info, UINT message, WPARAM wParam, LPARAM lParam)
{
    wxNotebook* notebook = info.notebook;
    const int count = static_cast<int>(notebook->GetPageCount());
    const int index = static_cast<int>(wParam);
    switch (message) {
    case TCM_INSERTITEM: {
        const auto* item = reinterpret_cast<const TCITEM*>(lParam);
        // An index outside the strip is moved to the nearest end: with 3 tabs, 10 inserts at 3
        // (after the last) and -1 at 0. The position really used is returned.
        const int at = std::clamp(index, 0, count);
        // The text pointer is read only if the mask announces it, since the sender may leave
        // unannounced fields unset.
        InsertTab(info, at, FromNarrow((item->mask & TCIF_TEXT) ? item->pszText : ""));
        return at;
    }
    case TCM_GETITEM: {
        auto* item = reinterpret_cast<TCITEM*>(lParam);
        if (index < 0 || index >= count)
            return FALSE;
        if (item->mask & TCIF_TEXT)
            CopyOut(ToNarrow(notebook->GetPageText(static_cast<size_t>(index))), item->pszText, item->cchTextMax);
        return TRUE;
    }
    case TCM_GETITEMCOUNT:
        return count;
    case TCM_GETCURSEL:
        return notebook->GetSelection();
    case TCM_SETCURSEL: {
        if (index < 0 || index >= count)
            return -1;
        // Read before the change, because the message answers with the tab that was selected until
        // now.
        const int previous = notebook->GetSelection();
        notebook->ChangeSelection(static_cast<size_t>(index));
        return previous;
    }
    }
    return 0;
}

static LRESULT TrackbarMessage(wxSlider* slider, WindowInfo& info, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Win32 always draws ticks at both ends of the range; TBM_SETTIC adds the others.
    auto showTicks = [&] {
        // SetTick only adds marks, so the old ones are cleared first and the full set is drawn
        // again from the range and info.ticks.
        slider->ClearTicks();
        slider->SetTick(slider->GetMin());
        slider->SetTick(slider->GetMax());
        for (int tick : info.ticks)
            slider->SetTick(tick);
    };
    switch (message) {
    case TBM_SETRANGE:
        // The low word is the minimum and the high word the maximum. The casts to short keep the
        // sign: a low word of 0xFFF6 means -10, not 65526.
        slider->SetRange(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        showTicks();
        return 0;
    case TBM_GETRANGEMIN:
        return slider->GetMin();
    case TBM_GETRANGEMAX:
        return slider->GetMax();
    case TBM_SETPOS:
        // A position outside the range stops at the nearest end: 150 in a range of 0 to 100 sets
        // 100.
        slider->SetValue(std::clamp(static_cast<int>(lParam), slider->GetMin(), slider->GetMax()));
        return 0;
    case TBM_GETPOS:
        return slider->GetValue();
    case TBM_CLEARTICS:
        info.ticks.clear();
        // Only the added ticks are forgotten; the two at the ends are drawn again.
        showTicks();
        return 0;
    case TBM_SETTIC: {
        const int tick = static_cast<int>(lParam);
        if (tick < slider->GetMin() || tick > slider->GetMax())
            return FALSE;
        info.ticks.push_back(tick);
        showTicks();
        return TRUE;
    }
    case TBM_GETTIC:
        // The index covers just the ticks from TBM_SETTIC, without the ends that TBM_GETNUMTICS
        // includes: after three of them the count is 5, but the valid indexes are 0 to 2. As
        // wParam is unsigned, the upper bound is the only check needed.
        return wParam < info.ticks.size() ? info.ticks[wParam] : -1;
    case TBM_GETNUMTICS:
        return static_cast<LRESULT>(info.ticks.size()) + 2;  // the two ends, as Win32 counts
    case TBM_SETPAGESIZE: {
        const int previous = slider->GetPageSize();
        slider->SetPageSize(static_cast<int>(lParam));
        return previous;
    }
    case TBM_GETPAGESIZE:
        return slider->GetPageSize();
    }
    return 0;
}

// LVM_SETITEMSTATE converts both the state and its mask with this, so the two stay aligned bit for
// bit. Item states other than selected and focused are dropped.
static long ToListState(UINT state)
{
    long result = 0;
    if (state & LVIS_SELECTED)
        result |= wxLIST_STATE_SELECTED;
    if (state & LVIS_FOCUSED)
        result |= wxLIST_STATE_FOCUSED;
    return result;
}

// The list's extended style, as its control shows it: rows are always selected whole here,
// and grid lines are the rules between rows and columns.
static DWORD ExtendedStyle(const wxListCtrl* list)
{
    // Reading the horizontal rules is enough, as LVM_SETEXTENDEDLISTVIEWSTYLE switches both kinds
    // of rules together.
    return LVS_EX_FULLROWSELECT | (list->HasFlag(wxLC_HRULES) ? LVS_EX_GRIDLINES : 0);
}

static LRESULT ListViewMessage(wxListCtrl* list, UINT message, WPARAM wParam, LPARAM lParam)
{
    const long count = list->GetItemCount();
    // Going through int makes -1 come out as -1 whether wParam holds it in 32 or in 64 bits. The
    // messages that pass their row in LVITEM::iItem do not use this value.
    const long row = static_cast<long>(static_cast<int>(wParam));
    switch (message) {
    case LVM_INSERTCOLUMN: {
        const auto* column = reinterpret_cast<const LVCOLUMN*>(lParam);
        const wxString heading = FromNarrow((column->mask & LVCF_TEXT) ? column->pszText : "");
        const int width = (column->mask & LVCF_WIDTH) ? column->cx : wxLIST_AUTOSIZE;
        return list->InsertColumn(static_cast<long>(wParam), heading, wxLIST_FORMAT_LEFT, width);
    }
    case LVM_GETCOLUMN: {
        auto* column = reinterpret_cast<LVCOLUMN*>(lParam);
        if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= list->GetColumnCount())
            return FALSE;
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT | wxLIST_MASK_WIDTH);
        list->GetColumn(static_cast<int>(wParam), item);
        // LVM_INSERTCOLUMN makes every column left-aligned whatever format it is given, so this
        // answer is fixed.
        if (column->mask & LVCF_FMT)
            column->fmt = LVCFMT_LEFT;
        if (column->mask & LVCF_WIDTH)
            column->cx = list->GetColumnWidth(static_cast<int>(wParam));
        if (column->mask & LVCF_TEXT)
            CopyOut(ToNarrow(item.GetText()), column->pszText, column->cchTextMax);
        return TRUE;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD previous = ExtendedStyle(list);
        // A mask of 0 means that all style bits are to be taken from lParam.
        const DWORD mask = wParam != 0 ? static_cast<DWORD>(wParam) : ~DWORD(0);
        // Bits outside the mask keep their old value: with only full-row select on, and
        // LVS_EX_GRIDLINES as both mask and value, the result has both. Of that result only the
        // grid bit is acted on below.
        const DWORD style = (previous & ~mask) | (static_cast<DWORD>(lParam) & mask);
        const bool grid = (style & LVS_EX_GRIDLINES) != 0;
        list->SetSingleStyle(wxLC_HRULES, grid);
        list->SetSingleStyle(wxLC_VRULES, grid);
        return previous;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return ExtendedStyle(list);
    case LVM_GETITEMCOUNT:
        return count;
    case LVM_INSERTITEM: {
        const auto* item = reinterpret_cast<const LVITEM*>(lParam);
        // A row past the end is appended: with 5 rows, an iItem of 1000 inserts at 5. The sender
        // should go on with the returned row, not with the one it asked for.
        const long at = std::clamp(static_cast<long>(item->iItem), 0L, count);
        const wxString text = FromNarrow((item->mask & LVIF_TEXT) ? item->pszText : "");
        const long inserted = list->InsertItem(at, text);
        if (inserted >= 0 && (item->mask & LVIF_PARAM))
            list->SetItemPtrData(inserted, static_cast<wxUIntPtr>(item->lParam));
        return inserted;
    }
    case LVM_SETITEM: {
        const auto* item = reinterpret_cast<const LVITEM*>(lParam);
        if (item->iItem < 0 || item->iItem >= count)
            return FALSE;
        // The text belongs to one cell, chosen by iSubItem, while the data set below belongs to
        // the whole row.
        if (item->mask & LVIF_TEXT)
            list->SetItem(item->iItem, item->iSubItem, FromNarrow(item->pszText));
        if (item->mask & LVIF_PARAM)
            list->SetItemPtrData(item->iItem, static_cast<wxUIntPtr>(item->lParam));
        return TRUE;
    }
    case LVM_GETITEM: {
        auto* item = reinterpret_cast<LVITEM*>(lParam);
        if (item->iItem < 0 || item->iItem >= count)
            return FALSE;
        if (item->mask & LVIF_PARAM)
            item->lParam = static_cast<LPARAM>(list->GetItemData(item->iItem));
        if (item->mask & LVIF_TEXT)
            CopyOut(ToNarrow(list->GetItemText(item->iItem, item->iSubItem)), item->pszText, item->cchTextMax);
        return TRUE;
    }
    case LVM_SETITEMTEXT: {
        const auto* item = reinterpret_cast<const LVITEM*>(lParam);
        // Here the row comes from wParam, and the structure supplies only the column and the text.
        if (row < 0 || row >= count)
            return FALSE;
        list->SetItem(row, item->iSubItem, FromNarrow(item->pszText));
        return TRUE;
    }
    case LVM_GETITEMTEXT: {
        auto* item = reinterpret_cast<LVITEM*>(lParam);
        if (row < 0 || row >= count)
            return 0;
        // The count is that of the characters copied, not of the full text, so a result of
        // cchTextMax - 1 may mean that the text was cut.
        return CopyOut(ToNarrow(list->GetItemText(row, item->iSubItem)), item->pszText, item->cchTextMax);
    }
    case LVM_DELETEITEM:
        return row >= 0 && row < count && list->DeleteItem(row);
    case LVM_GETNEXTITEM:
        // The search begins after the given row, so -1 starts at the top, and -1 comes back when
        // nothing is left. Without LVNI_SELECTED it simply steps to the next row.
        return list->GetNextItem(row, wxLIST_NEXT_ALL,
                                 (lParam & LVNI_SELECTED) ? wxLIST_STATE_SELECTED : wxLIST_STATE_DONTCARE);
    case LVM_SETITEMSTATE: {
        const auto* item = reinterpret_cast<const LVITEM*>(lParam);
        const long state = ToListState(item->state);
        const long mask = ToListState(item->stateMask);
        // Row -1 addresses the whole list, so it has to be handled before the range check below,
        // which would refuse it.
        if (row == -1) {
            for (long i = 0; i < count; ++i)
                list->SetItemState(i, state, mask);
            return TRUE;
        }
        return row >= 0 && row < count && list->SetItemState(row, state, mask);
    }
    }
    return 0;
}

}  // namespace AfxWx

using namespace AfxWx;

// Text and icon messages are answered first, alike for all kinds of window; everything else goes
// by info->kind to the handler of that control. A window without info still answers the text
// messages and gives 0 for the rest. The text messages use the window directly, so hWnd must name
// an existing one.
LRESULT AfxBackend::SendMsg(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    wxWindow* window = Window(hWnd);
    WindowInfo* info = Info(window);
    switch (message) {
    case WM_SETTEXT:
        SetText(window, info, FromNarrow(Text(lParam)));
        return TRUE;
    case WM_GETTEXT:
        // wParam is the size of the caller's buffer, terminator included.
        return CopyOut(ToNarrow(WindowText(window, info)), Buffer(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(ToNarrow(WindowText(window, info)).size());
    case WM_SETICON: {
        auto* top = dynamic_cast<wxTopLevelWindow*>(window);
        if (top == nullptr || info == nullptr)
            return 0;
        // A reference, so that the assignment below updates the window's own record; the other
        // size's slot stays untouched.
        HICON& slot = wParam == ICON_BIG ? info->bigIcon : info->smallIcon;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        // SetIcons replaces the whole set, so the bundle is built anew from both slots; with just
        // the new icon the other size would be lost. A null lParam empties its slot and leaves
        // that size out.
        wxIconBundle icons;
        for (HICON icon : {info->bigIcon, info->smallIcon})
            if (icon != nullptr)
                icons.AddIcon(*reinterpret_cast<wxIcon*>(icon));
        top->SetIcons(icons);
        // The former icon goes back to the sender; nothing is freed here.
        return reinterpret_cast<LRESULT>(previous);
    }
    }
    if (info != nullptr) {
        switch (info->kind) {
        case Kind::PushButton:
        case Kind::CheckBox:
        case Kind::RadioButton:
            // Other messages must not reach ButtonMessage, which would take them for BM_SETCHECK
            // and change the state.
            if (message == BM_GETCHECK || message == BM_SETCHECK)
                return ButtonMessage(window, *info, message, wParam);
            break;
        case Kind::ListBox:
            return ListBoxMessage(static_cast<wxListBox*>(window), message, wParam, lParam);
        case Kind::ComboBox:
            return ComboBoxMessage(static_cast<wxComboBox*>(window), message, wParam, lParam);
        case Kind::Tab:
            return TabMessage(*info, message, wParam, lParam);
        case Kind::Trackbar:
            return TrackbarMessage(static_cast<wxSlider*>(window), *info, message, wParam, lParam);
        case Kind::ListView:
            return ListViewMessage(static_cast<wxListCtrl*>(window), message, wParam, lParam);
        case Kind::Dialog:
        case Kind::Page:
            // Dialogs and pages have no control to ask, so the message goes to the framework's own
            // dispatch and its answer is returned. The text and icon messages handled above do not
            // get this far.
            return AfxDispatchMessage(hWnd, message, wParam, lParam);
        default:
            break;
        }
    }
    return 0;
}

LRESULT AfxBackend::DefaultProc(HWND, UINT, WPARAM, LPARAM)
{
    // GTK paints the windows itself and nothing else needs a default answer here.
    return 0;
}
