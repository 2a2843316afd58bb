// Everything the dialog classes use of the layer in MFC's place.
#pragma once

#include "AfxTypes.h"
#include "CCmdTarget.h"
#include "CDialog.h"
#include "CObject.h"
#include "CPaintDC.h"
#include "CWaitCursor.h"
#include "CWinApp.h"
#include "CWnd.h"
#include "CommonControls.h"
#include "Resources.h"
#include "StandardControls.h"
