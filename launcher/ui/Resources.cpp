// The launcher's resources: its five dialog templates (dialog units, font "MS Shell Dlg" 8),
// its string table and its icon. The Linux build lays its windows out from these tables;
// the Windows build makes its resource script from them.
#include "afx/Resources.h"

#include "resource.h"

// The data runs in one direction: a control array per window, a dialog row pointing at each array
// with its count, then one table joining dialogs, strings and icon, handed out by the accessor at
// the end. Everything is constant, and nothing here creates a window. The page classes find their
// controls by the IDs given here, so an ID or style changed here also changes what their handlers
// receive.
#define CHILD (WS_CHILD | WS_VISIBLE)

// The tab control has no WS_TABSTOP, so the Tab key moves only between the check box and the name
// box.
static const AfxDialogControl mainControls[] = {
    {"", IDC_TAB_PAGES, "SysTabControl32", CHILD | TCS_FIXEDWIDTH, 7, 34, 306, 161},
    {"don't catch input", IDC_CHK_NO_INPUT, "Button", CHILD | BS_AUTOCHECKBOX | WS_TABSTOP, 19, 16, 69, 10},
    {"", IDC_EDIT_PLAYER_NAME, "Edit", CHILD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 134, 15, 71, 14},
    {"Player :", IDC_STATIC, "Static", CHILD | SS_LEFT, 102, 16, 26, 8},
};

// LBS_NOTIFY is what makes the list send LBN_SELCHANGE to the Server page. LBS_SORT means that a
// row's position need not match the model's order, hence the page's lookup by text.
// LBS_NOINTEGRALHEIGHT keeps the list at its full height of 125, level with the tab control beside
// it.
static const AfxDialogControl serverControls[] = {
    {"", IDC_LIST_MAPS, "ListBox",
     CHILD | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0, 0, 150, 125},
    {"Start Server", IDC_BTN_START_SERVER, "Button", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 0, 128, 301, 14},
    {"", IDC_TAB_SETTINGS, "SysTabControl32", CHILD, 151, 0, 150, 125},
};

// Table order is tab order, not screen order: Join comes first but sits below the list (26 + 75 =
// 101, Join at 104). While Join is disabled, the first control able to take the focus is Find.
static const AfxDialogControl clientControls[] = {
    {"Join", IDC_BTN_JOIN, "Button", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 0, 104, 301, 14},
    {"Find LAN Servers", IDC_BTN_FIND, "Button", CHILD | BS_PUSHBUTTON | WS_TABSTOP, 0, 9, 301, 14},
    {"", IDC_LIST_HOSTS, "SysListView32", CHILD | LVS_REPORT | LVS_SINGLESEL | LVS_ALIGNLEFT | WS_BORDER | WS_TABSTOP,
     0, 26, 301, 75},
};

// BS_RADIOBUTTON does not check itself on a click; code has to set the mark. WS_GROUP on the first
// radio button and again on the check box bounds the group that the arrow keys move in.
static const AfxDialogControl gameTypeControls[] = {
    {"DeathMatch", IDC_RADIO_DEATHMATCH, "Button", CHILD | BS_RADIOBUTTON | WS_GROUP, 10, 7, 55, 10},
    {"TeamDeathMatch", IDC_RADIO_TEAMDEATHMATCH, "Button", CHILD | BS_RADIOBUTTON, 10, 20, 72, 10},
    {"ArtefactHunt", IDC_RADIO_ARTEFACTHUNT, "Button", CHILD | BS_RADIOBUTTON, 10, 33, 58, 10},
    {"Dedicated", IDC_CHK_DEDICATED, "Button", CHILD | BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 10, 95, 48, 10},
};

// ES_NUMBER filters typed characters only; it sets no range.
#define DIGITS (CHILD | ES_NUMBER | WS_BORDER | WS_TABSTOP)

// The combo box's height of 102 includes its dropped list, so 53 + 102 = 155 may exceed the page's
// 110. CBS_SORT orders entries as text, "10" before "2".
static const AfxDialogControl gameOptionsControls[] = {
    {"", IDC_EDIT_FRAG_LIMIT, "Edit", DIGITS, 77, 7, 39, 12},
    {"Frag Limit :", IDC_LBL_FRAG_LIMIT, "Static", CHILD | SS_LEFT, 5, 8, 36, 8},
    {"", IDC_EDIT_TIME_LIMIT, "Edit", DIGITS, 77, 23, 39, 12},
    {"Time Limit (min) :", IDC_LBL_TIME_LIMIT, "Static", CHILD | SS_LEFT, 5, 24, 54, 8},
    {"", IDC_SLIDER_FRIENDLY_FIRE, "msctls_trackbar32", CHILD | TBS_HORZ | TBS_BOTTOM | WS_TABSTOP, 69, 37, 71, 12},
    {"Friendly Fire:", IDC_LBL_FRIENDLY_FIRE, "Static", CHILD | SS_LEFT, 5, 39, 43, 8},
    {"", IDC_LBL_FRIENDLY_FIRE_VALUE, "Static", CHILD | SS_LEFT, 49, 39, 22, 8},
    {"", IDC_COMBO_ARTEFACT_COUNT, "ComboBox", CHILD | CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 77, 53, 39,
     102},
    {"Artefacts Num :", IDC_LBL_ARTEFACT_COUNT, "Static", CHILD | SS_LEFT, 5, 56, 52, 8},
    {"", IDC_EDIT_ARTEFACT_DELAY, "Edit", DIGITS, 77, 70, 39, 12},
    {"Artefact Delay (sec) :", IDC_LBL_ARTEFACT_DELAY, "Static", CHILD | SS_LEFT, 5, 71, 70, 8},
    {"", IDC_EDIT_ARTEFACT_STAY, "Edit", DIGITS, 77, 87, 39, 12},
    {"Artefact Stay (min) :", IDC_LBL_ARTEFACT_STAY, "Static", CHILD | SS_LEFT, 5, 88, 67, 8},
};

// Works on true arrays only; a pointer would give a wrong count.
#define COUNT(a) static_cast<int>(sizeof(a) / sizeof((a)[0]))
#define PAGE (WS_POPUP | DS_SHELLFONT)

// Both main pages are 301 by 143, to fit the 306 by 161 tab control.
static const AfxDialogTemplate dialogs[] = {
    {IDD_DRIFTER_NET_DIALOG,
     DS_MODALFRAME | DS_SHELLFONT | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 320, 202,
     "Drifter_net", "MS Shell Dlg", 8, mainControls, COUNT(mainControls)},
    {IDD_SERVER_DIALOG, PAGE, 0, 0, 301, 143, nullptr, "MS Shell Dlg", 8, serverControls, COUNT(serverControls)},
    {IDD_CLIENT_DIALOG, PAGE, 0, 0, 301, 143, nullptr, "MS Shell Dlg", 8, clientControls, COUNT(clientControls)},
    {IDD_SV_GAMETYPE, PAGE, 0, 0, 145, 110, nullptr, "MS Shell Dlg", 8, gameTypeControls, COUNT(gameTypeControls)},
    {IDD_SV_GAMEOPT, PAGE, 0, 0, 145, 110, nullptr, "MS Shell Dlg", 8, gameOptionsControls, COUNT(gameOptionsControls)},
};

// The 1023 is plain text and does not follow the limit if that changes.
static const AfxString strings[] = {
    {IDS_SOCKETS_INIT_FAILED, "Windows sockets initialization failed."},
    {IDS_UNSAFE_SERVER_TEXT,
     "The server's level or host name contains characters that cannot be passed to the game safely. "
     "Nothing was started."},
    {IDS_COMMAND_LINE_TOO_LONG, "The command line would be longer than 1023 characters. Nothing was started."},
    {IDS_UNSAFE_PLAYER_NAME,
     "The player name contains characters that cannot be passed to the game safely. Nothing was started."},
};

// The icon (a crosshair over a dark disc): its image file, res/Drifter_net.png, as the build embeds it.
extern const unsigned char DRIFTER_NET_PNG[];
extern const std::size_t DRIFTER_NET_PNG_SIZE;

// The array's bound is unknown here, so sizeof cannot measure it and the size comes separately.
static const AfxIconImage icons[] = {
    {IDR_MAINFRAME, DRIFTER_NET_PNG, DRIFTER_NET_PNG_SIZE},
};

const AfxResourceTable& AfxGetResourceTable()
{
    // Static, so the returned reference stays valid after the call.
    static const AfxResourceTable table = {dialogs, COUNT(dialogs), strings, COUNT(strings), icons, COUNT(icons)};
    return table;
}
