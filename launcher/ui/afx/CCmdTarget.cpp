/*
 * Routes a message to the first map entry that fits it, walking from the object's own class
 * towards the root. OnCmdMsg starts at the virtual GetMessageMap, has Matches judge the entries
 * and calls the thunk of the first fit. A derived class's entry therefore hides an equal one in
 * its base.
 */
#include "CCmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // Just the end marker: its null pfnThunk stops the entry loop, and the null base link below
    // ends the walk.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
    static const AFX_MSGMAP messageMap = {nullptr, &entries[0]};
    return &messageMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

static bool Matches(const AFX_MSGMAP_ENTRY& entry, const AFX_MSG& msg)
{
    if (entry.nMessage != msg.message)
        return false;
    if (msg.message == WM_COMMAND)
        return entry.nCode == HIWORD(msg.wParam) && entry.nID == LOWORD(msg.wParam);
    if (msg.message == WM_NOTIFY) {
        const NMHDR* hdr = reinterpret_cast<const NMHDR*>(msg.lParam);
        // A null header matches no entry, so the message counts as unhandled.
        return hdr != nullptr && entry.nCode == hdr->code && entry.nID == hdr->idFrom;
    }
    return true;
}

BOOL CCmdTarget::OnCmdMsg(const AFX_MSG& msg, LRESULT& result)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfnThunk != nullptr; ++entry) {
            if (Matches(*entry, msg)) {
                entry->pfnThunk(this, msg, result);
                return TRUE;
            }
        }
    }
    return FALSE;
}
