// Resource ids: dialog templates, the string table, the icon and the controls.
#pragma once

#define IDD_DRIFTER_NET_DIALOG      102
#define IDS_SOCKETS_INIT_FAILED     103
#define IDS_UNSAFE_SERVER_TEXT      104
#define IDS_COMMAND_LINE_TOO_LONG   105
#define IDR_MAINFRAME               128
#define IDD_SERVER_DIALOG           129
#define IDD_CLIENT_DIALOG           130
#define IDD_SV_GAMETYPE             131
#define IDD_SV_GAMEOPT              132

// Main window (102); the server page's sub-page tab control (129) has id 1000 as well.
#define IDC_TAB_PAGES               1000
#define IDC_CHK_NO_INPUT            1001
#define IDC_EDIT_PLAYER_NAME        1021

// Server page (129)
#define IDC_TAB_SETTINGS            1000
#define IDC_LIST_MAPS               1004
#define IDC_BTN_START_SERVER        1009

// Client page (130)
#define IDC_BTN_JOIN                1011
#define IDC_BTN_FIND                1012
#define IDC_LIST_HOSTS              1016

// Game-type page (131)
#define IDC_RADIO_DEATHMATCH        1025
#define IDC_RADIO_TEAMDEATHMATCH    1026
#define IDC_RADIO_ARTEFACTHUNT      1027
#define IDC_CHK_DEDICATED           1035

// Game-options page (132); 1035 is the artefact-delay label here.
#define IDC_EDIT_TIME_LIMIT         1024
#define IDC_SLIDER_FRIENDLY_FIRE    1028
#define IDC_LBL_FRIENDLY_FIRE_VALUE 1029
#define IDC_COMBO_ARTEFACT_COUNT    1030
#define IDC_LBL_FRAG_LIMIT          1031
#define IDC_LBL_TIME_LIMIT          1032
#define IDC_LBL_FRIENDLY_FIRE       1033
#define IDC_LBL_ARTEFACT_COUNT      1034
#define IDC_LBL_ARTEFACT_DELAY      1035
#define IDC_EDIT_FRAG_LIMIT         1036
#define IDC_EDIT_ARTEFACT_DELAY     1037
#define IDC_EDIT_ARTEFACT_STAY      1038
#define IDC_LBL_ARTEFACT_STAY       1039
