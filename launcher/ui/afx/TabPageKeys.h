// The keys with which a property sheet turns its pages, for any tab control of the layer's
// dialogs: Ctrl+Tab and Ctrl+PgDn show the next page, Ctrl+Shift+Tab and Ctrl+PgUp the
// previous one, round the end. The tab control is the one whose page holds the focus (the
// innermost, when pages hold tab controls of their own), or the one whose strip has it; when
// neither, the tab control of the focused window's top-level dialog. Each backend hands the
// keys to AfxTabPageKey from its keyboard handling, before the dialog manager sees them.
#pragma once

#include "AfxTypes.h"

// True when the key, pressed with Ctrl and without Alt, is one of the page keys.
bool AfxIsTabPageKey(UINT virtualKey, bool ctrl, bool alt);

// Turns the page for the key, as a click on the new page's tab would (the tab control's
// dialog gets TCN_SELCHANGE and shows the page), and gives the focus to the first tab stop
// of the page shown then. False when there was no tab control to turn.
bool AfxTabPageKey(HWND hFocus, UINT virtualKey, bool shift);
