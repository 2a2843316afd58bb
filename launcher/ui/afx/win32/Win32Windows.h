// Private to the Win32 backend. The dialogs are the platform's own, made from the dialog
// templates in the program's resources; the backend subclasses each of them (and the
// controls in it) so that their messages reach the layer's objects, and "the platform's
// default handling" is the window procedure that was there before.
#pragma once

#include "../AfxTypes.h"

namespace AfxWin32 {

// The module whose resources hold the templates, strings and icons: the program itself.
HINSTANCE ResourceModule();

// The procedure a subclassed window had before; null for windows the backend never touched.
WNDPROC OriginalProc(HWND hWnd);

}  // namespace AfxWin32
