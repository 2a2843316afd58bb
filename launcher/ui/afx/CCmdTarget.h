// Message maps: each class lists the messages it handles in a static table, chained to its
// base class's table. The backend hands every message to CWnd::WindowProc in the Win32
// form (message, wParam, lParam); OnWndMsg finds the first matching entry from the most
// derived class upwards and calls its handler through a thunk that decodes the arguments
// for the handler's signature.
#pragma once

#include "AfxTypes.h"
#include "CObject.h"

class CCmdTarget;
class CWnd;
typedef CWnd CScrollBar;  // WM_HSCROLL hands over the control that scrolled

struct AFX_MSG {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Calls one handler with the arguments decoded from the message; may set the result.
typedef void (*AFX_THUNK)(CCmdTarget* pTarget, const AFX_MSG& msg, LRESULT& result);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_COMMAND, WM_NOTIFY, or the window message itself
    UINT nCode;     // notification code for WM_COMMAND and WM_NOTIFY, else 0
    UINT nID;       // control or command id for WM_COMMAND and WM_NOTIFY, else 0
    AFX_THUNK pfnThunk;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;  // ends with an entry whose pfnThunk is null
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // Finds and calls the handler of a message; FALSE when no map of the class chain has one.
    BOOL OnCmdMsg(const AFX_MSG& msg, LRESULT& result);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
};

// Decoding thunks, one per handler signature; Handler is a pointer to the member function.
template <class T> struct AfxMemberOf;
template <class C, class R, class... A> struct AfxMemberOf<R (C::*)(A...)> {
    using Class = C;
};

template <auto Handler> void AfxThunkVoid(CCmdTarget* pTarget, const AFX_MSG&, LRESULT&)
{
    using C = typename AfxMemberOf<decltype(Handler)>::Class;
    (static_cast<C*>(pTarget)->*Handler)();
}

template <auto Handler> void AfxThunkNotify(CCmdTarget* pTarget, const AFX_MSG& msg, LRESULT& result)
{
    using C = typename AfxMemberOf<decltype(Handler)>::Class;
    (static_cast<C*>(pTarget)->*Handler)(reinterpret_cast<NMHDR*>(msg.lParam), &result);
}

template <auto Handler> void AfxThunkQueryDragIcon(CCmdTarget* pTarget, const AFX_MSG&, LRESULT& result)
{
    using C = typename AfxMemberOf<decltype(Handler)>::Class;
    result = reinterpret_cast<LRESULT>((static_cast<C*>(pTarget)->*Handler)());
}

CWnd* AfxScrollBarFromMessage(const AFX_MSG& msg);

template <auto Handler> void AfxThunkScroll(CCmdTarget* pTarget, const AFX_MSG& msg, LRESULT&)
{
    using C = typename AfxMemberOf<decltype(Handler)>::Class;
    (static_cast<C*>(pTarget)->*Handler)(LOWORD(msg.wParam), HIWORD(msg.wParam), AfxScrollBarFromMessage(msg));
}

#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                      \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                                  \
    {                                                                                                                  \
        return GetThisMessageMap();                                                                                    \
    }                                                                                                                  \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                    \
    {                                                                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                                                   \
        using TheBaseClass = baseClass;                                                                                \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {
#define END_MESSAGE_MAP()                                                                                              \
    {                                                                                                                  \
        0, 0, 0, nullptr                                                                                               \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]};                       \
    return &messageMap;                                                                                                \
    }

#define ON_COMMAND(id, memberFxn) {WM_COMMAND, 0, (UINT)(id), &AfxThunkVoid<memberFxn>},
#define ON_BN_CLICKED(id, memberFxn) {WM_COMMAND, BN_CLICKED, (UINT)(id), &AfxThunkVoid<memberFxn>},
#define ON_LBN_SELCHANGE(id, memberFxn) {WM_COMMAND, LBN_SELCHANGE, (UINT)(id), &AfxThunkVoid<memberFxn>},
#define ON_NOTIFY(code, id, memberFxn) {WM_NOTIFY, (UINT)(code), (UINT)(id), &AfxThunkNotify<memberFxn>},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, &AfxThunkVoid<&ThisClass::OnPaint>},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, &AfxThunkVoid<&ThisClass::OnDestroy>},
#define ON_WM_QUERYDRAGICON() {WM_QUERYDRAGICON, 0, 0, &AfxThunkQueryDragIcon<&ThisClass::OnQueryDragIcon>},
#define ON_WM_HSCROLL() {WM_HSCROLL, 0, 0, &AfxThunkScroll<&ThisClass::OnHScroll>},

#define afx_msg
