#include "CServerDlg.h"

#include <string>

#include "CLauncherDlg.h"
#include "CommandLine.h"
#include "GameOptionsModel.h"
#include "SVGameOptDlg.h"
#include "SVGameTypeDlg.h"
#include "StartEngine.h"

IMPLEMENT_DYNAMIC(CServerDlg, CDialog)

BEGIN_MESSAGE_MAP(CServerDlg, CDialog)
    ON_BN_CLICKED(IDC_BTN_START_SERVER, &CServerDlg::OnStartServer)
    ON_LBN_SELCHANGE(IDC_LIST_MAPS, &CServerDlg::OnSelChangeMapList)
    ON_NOTIFY(TCN_SELCHANGE, IDC_TAB_SETTINGS, &CServerDlg::OnSelChangeTab)
END_MESSAGE_MAP()

CServerDlg::CServerDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_mapList.Clear();
}

CServerDlg::~CServerDlg()
{
    delete m_pGameTypeDlg;
    delete m_pGameOptDlg;
}

void CServerDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BTN_START_SERVER, m_btnStartServer);
    DDX_Control(pDX, IDC_LIST_MAPS, m_listMaps);
    DDX_Control(pDX, IDC_TAB_SETTINGS, m_tabSettings);
}

BOOL CServerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    m_pGameTypeDlg = new (std::nothrow) SVGameTypeDlg(this);
    if (m_pGameTypeDlg == nullptr) {
        MessageBox("Error Creating Game Type Dialog Object");
    } else {
        if (!m_pGameTypeDlg->Create(IDD_SV_GAMETYPE, this))
            MessageBox("Error creating Game Type Dialog");
        m_pGameTypeDlg->ShowWindow(SW_SHOW);
        m_pGameTypeDlg->SetParent(&m_tabSettings);
    }

    m_pGameOptDlg = new (std::nothrow) SVGameOptDlg(this);
    if (m_pGameOptDlg == nullptr) {
        MessageBox("Error Creating Game Options Dialog Object");
    } else {
        if (!m_pGameOptDlg->Create(IDD_SV_GAMEOPT, this))
            MessageBox("Error creating Game Options Dialog");
        m_pGameOptDlg->ShowWindow(SW_HIDE);
        m_pGameOptDlg->SetParent(&m_tabSettings);
    }

    m_tabSettings.InsertItem(0, "Game Type");
    m_tabSettings.InsertItem(1, "Game Options");
    m_tabSettings.SetCurSel(0);

    ReadMapList(&m_mapList);

    m_btnStartServer.EnableWindow(FALSE);

    // Game types without maps cannot be chosen; the first that has maps is current.
    SetGameType(GAME_TYPE_DEATHMATCH);
    for (int gameType = GAME_TYPE_DEATHMATCH; gameType <= GAME_TYPE_ARTEFACTHUNT; ++gameType) {
        if (m_mapList.Count(gameType) > 0)
            continue;
        if (m_pGameTypeDlg != nullptr)
            m_pGameTypeDlg->EnableGameType(gameType, FALSE);
        if (gameType == m_gameType)
            SetGameType(gameType % GAME_TYPE_COUNT + 1);
    }
    return TRUE;
}

void CServerDlg::SetGameType(int gameType)
{
    m_gameType = gameType;
    if (m_pGameTypeDlg != nullptr)
        m_pGameTypeDlg->CheckGameType(gameType);
    if (m_pGameOptDlg != nullptr)
        m_pGameOptDlg->EnableForGameType(gameType);
    FillMapList(gameType);
}

void CServerDlg::FillMapList(int gameType)
{
    m_listMaps.ResetContent();
    for (int i = 0; i < m_mapList.Count(gameType); ++i)
        m_listMaps.AddString(m_mapList.Name(gameType, i));
}

void CServerDlg::OnSelChangeMapList()
{
    int selected = m_listMaps.GetCurSel();
    m_btnStartServer.EnableWindow(selected != LB_ERR && m_listMaps.GetTextLen(selected) != LB_ERR);
}

void CServerDlg::OnSelChangeTab(NMHDR*, LRESULT* pResult)
{
    switch (m_tabSettings.GetCurSel()) {
    case 0:
        if (m_pGameTypeDlg != nullptr)
            m_pGameTypeDlg->ShowWindow(SW_SHOW);
        if (m_pGameOptDlg != nullptr)
            m_pGameOptDlg->ShowWindow(SW_HIDE);
        break;
    case 1:
        if (m_pGameTypeDlg != nullptr)
            m_pGameTypeDlg->ShowWindow(SW_HIDE);
        if (m_pGameOptDlg != nullptr)
            m_pGameOptDlg->ShowWindow(SW_SHOW);
        break;
    }
    *pResult = 0;
}

static int BoxNumber(const CEdit& box)
{
    std::string text;
    box.GetWindowText(text);
    return ParseOptionNumber(text.c_str());
}

void CServerDlg::OnStartServer()
{
    int selected = m_listMaps.GetCurSel();
    if (selected == LB_ERR)
        return;
    int length = m_listMaps.GetTextLen(selected);
    if (length == LB_ERR || length >= static_cast<int>(MAP_NAME_SIZE))
        return;

    // Every control counts whatever its enabled state.
    ServerLaunchSettings settings;
    m_listMaps.GetText(selected, settings.mapName);
    settings.gameType = m_gameType;
    if (m_pGameOptDlg != nullptr) {
        settings.fragLimit = BoxNumber(m_pGameOptDlg->m_editFragLimit);
        settings.timeLimit = BoxNumber(m_pGameOptDlg->m_editTimeLimit);
        settings.friendlyFire = m_pGameOptDlg->m_sliderFriendlyFire.GetPos();
        if (m_gameType == GAME_TYPE_ARTEFACTHUNT) {
            const CComboBox& count = m_pGameOptDlg->m_comboArtefactCount;
            int entry = count.GetCurSel();
            settings.artefactCount = entry == CB_ERR ? -1 : static_cast<int>(count.GetItemData(entry));
            settings.artefactDelay = BoxNumber(m_pGameOptDlg->m_editArtefactDelay);
            settings.artefactStay = BoxNumber(m_pGameOptDlg->m_editArtefactStay);
        }
    }
    if (m_pGameTypeDlg != nullptr)
        settings.dedicated = m_pGameTypeDlg->m_chkDedicated.GetCheck() == BST_CHECKED;

    CLauncherDlg* pMainWnd = dynamic_cast<CLauncherDlg*>(GetOwner());
    LauncherOptions options = pMainWnd != nullptr ? pMainWnd->GetLauncherOptions() : LauncherOptions{};

    std::string commandLine = ComposeServerCommandLine(settings, options);
    StartEngine(commandLine.c_str());
}
