// The program's resources as plain data: dialog templates in dialog units, strings and
// icons, looked up by their resource ids. The Linux backend lays windows out from these
// tables directly; the Windows build turns the same tables into its resource script, so
// each dialog is described exactly once.
#pragma once

#include <cstddef>

#include "AfxTypes.h"

// One control of a dialog template, as a resource script's CONTROL line has it:
// text, id, window class, style, then position and size in dialog units.
struct AfxDialogControl {
    const char* text;
    int id;
    const char* className;  // "Button", "Edit", "Static", "ListBox", "ComboBox",
                            // "SysTabControl32", "msctls_trackbar32", "SysListView32"
    DWORD style;            // WS_* together with the class's own style bits
    short x, y, cx, cy;
};

struct AfxDialogTemplate {
    UINT id;
    DWORD style;  // WS_POPUP, WS_CAPTION, ...; WS_VISIBLE: shown on creation
    short x, y, cx, cy;
    const char* caption;  // nullptr: no caption
    const char* fontFace;
    WORD fontPointSize;
    const AfxDialogControl* controls;
    int controlCount;
};

struct AfxString {
    UINT id;
    const char* text;
};

// An icon as the bytes of its PNG file (the program carries the file inside itself). The
// Windows build makes the .ico of its resource script from the same file.
struct AfxIconImage {
    UINT id;
    const unsigned char* png;
    std::size_t pngSize;
};

struct AfxResourceTable {
    const AfxDialogTemplate* dialogs;
    int dialogCount;
    const AfxString* strings;
    int stringCount;
    const AfxIconImage* icons;
    int iconCount;
};

// Defined by the program (its resource file), as the linker gives a Windows program its
// resources.
const AfxResourceTable& AfxGetResourceTable();

const AfxDialogTemplate* AfxFindDialogTemplate(UINT id);
const char* AfxFindString(UINT id);  // nullptr when there is no such string
const AfxIconImage* AfxFindIcon(UINT id);
