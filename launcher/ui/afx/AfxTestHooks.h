// Seams for tests. Every hook is null in the program, which then behaves as on the platform;
// a test sets one to capture what the user would see or to force a failure that a healthy
// machine never shows.
#pragma once

#include <cstddef>

#include "AfxTypes.h"

struct AfxTestHooks {
    // Replaces the platform's message box; returns what the box would (IDOK).
    int (*messageBox)(HWND hWndOwner, const char* text, const char* caption, UINT type);
    // Replaces the socket layer's start (AfxSocketInit).
    BOOL (*socketStartup)();
    // True makes `new (std::nothrow)` of a CObject of that size yield null.
    bool (*objectAllocationFails)(std::size_t size);
    // True makes CDialog::Create fail for that template before any window exists.
    bool (*dialogCreationFails)(UINT nIDTemplate);
};

extern AfxTestHooks afxTestHooks;
