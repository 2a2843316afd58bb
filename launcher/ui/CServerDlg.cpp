#include "CServerDlg.h"

#include <string>

#include "CLauncherDlg.h"
#include "LaunchRefusal.h"
#include "SVGameOptDlg.h"
#include "SVGameTypeDlg.h"
#include "TabPages.h"

IMPLEMENT_DYNAMIC(CServerDlg, CDialog)

BEGIN_MESSAGE_MAP(CServerDlg, CDialog)
    ON_BN_CLICKED(IDC_BTN_START_SERVER, &CServerDlg::OnStartServer)
    ON_LBN_SELCHANGE(IDC_LIST_MAPS, &CServerDlg::OnSelChangeMapList)
    ON_NOTIFY(TCN_SELCHANGE, IDC_TAB_SETTINGS, &CServerDlg::OnSelChangeTab)
END_MESSAGE_MAP()

CServerDlg::CServerDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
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

    m_pGameTypeDlg = CreateTabPage<SVGameTypeDlg>(*this, m_tabSettings, true, "Error Creating Game Type Dialog Object",
                                                  "Error creating Game Type Dialog", m_model.gameTypePage);
    m_pGameOptDlg =
        CreateTabPage<SVGameOptDlg>(*this, m_tabSettings, false, "Error Creating Game Options Dialog Object",
                                    "Error creating Game Options Dialog", m_model.gameOptions);

    m_tabSettings.InsertItem(SUBPAGE_GAME_TYPE, "Game Type");
    m_tabSettings.InsertItem(SUBPAGE_GAME_OPTIONS, "Game Options");
    m_tabSettings.SetCurSel(SUBPAGE_GAME_TYPE);

    // Game types without maps cannot be chosen; the first that has maps is current.
    MapList maps;
    ReadMapList(&maps);
    m_model.SetUp(maps);
    m_btnStartServer.EnableWindow(m_model.startServerEnabled);
    ShowGameType();
    return TRUE;
}

void CServerDlg::SetGameType(int gameType)
{
    m_model.SetGameType(gameType);
    ShowGameType();
}

// The current game type on both sub-pages and in the list; "Start Server" keeps its state.
void CServerDlg::ShowGameType()
{
    if (m_pGameTypeDlg != nullptr)
        m_pGameTypeDlg->ShowChoices();
    if (m_pGameOptDlg != nullptr)
        m_pGameOptDlg->ShowEnabling();
    FillMapList();
}

// The list box sorts the entries itself.
void CServerDlg::FillMapList()
{
    m_listMaps.ResetContent();
    for (const std::string& name : m_model.shownMaps)
        m_listMaps.AddString(name.c_str());
}

// The list's selected entry, when its text can be read, becomes the model's selected map.
void CServerDlg::OnSelChangeMapList()
{
    int selected = m_listMaps.GetCurSel();
    std::string name;
    bool readable = selected != LB_ERR && m_listMaps.GetTextLen(selected) != LB_ERR;
    if (readable)
        m_listMaps.GetText(selected, name);
    m_model.SelectMap(readable ? m_model.ShownMapIndex(name) : -1);
    m_btnStartServer.EnableWindow(m_model.startServerEnabled);
}

void CServerDlg::OnSelChangeTab(NMHDR*, LRESULT* pResult)
{
    m_model.SelectSubPage(m_tabSettings.GetCurSel());
    ShowTabPage({m_pGameTypeDlg, m_pGameOptDlg}, m_model.shownSubPage);
    *pResult = 0;
}

// The option controls are read as they are now, whatever their enabled state (the player
// types into them without the page hearing of it). The selected map is the model's: the
// list's selection changes only by the player, who is heard, or by a refill, which the model
// makes. The button keeps its state, so the player can start further servers.
void CServerDlg::OnStartServer()
{
    if (m_pGameTypeDlg != nullptr)
        m_pGameTypeDlg->ReadValues();
    if (m_pGameOptDlg != nullptr)
        m_pGameOptDlg->ReadValues();

    CLauncherDlg* pMainWnd = dynamic_cast<CLauncherDlg*>(GetOwner());
    LauncherOptions options = pMainWnd != nullptr ? pMainWnd->GetLauncherOptions() : LauncherOptions{};
    ReportLaunchRefusal(m_model.StartServer(options));
}
