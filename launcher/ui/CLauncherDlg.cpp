/*
 * Runs the main window: it creates the server and client pages inside the tab control, switches
 * between them and holds the player settings. The pages do not store these settings; they call
 * GetLauncherOptions on their owner at the moment of a start or join, which reads the controls
 * into the model first.
 */
#include "CLauncherDlg.h"

#include "CClientDlg.h"
#include "CServerDlg.h"
#include "TabPages.h"

BEGIN_MESSAGE_MAP(CLauncherDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_NOTIFY(TCN_SELCHANGE, IDC_TAB_PAGES, &CLauncherDlg::OnSelChangeTab)
END_MESSAGE_MAP()

CLauncherDlg::CLauncherDlg(CWnd* pParent) : CDialog(IDD, pParent)
{
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

CLauncherDlg::~CLauncherDlg()
{
    // The window owns both page objects. Deleting a null pointer does nothing, so this also holds
    // when OnInitDialog never ran.
    delete m_pServerDlg;
    delete m_pClientDlg;
}

void CLauncherDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TAB_PAGES, m_tabPages);
    DDX_Control(pDX, IDC_CHK_NO_INPUT, m_chkNoInput);
    DDX_Control(pDX, IDC_EDIT_PLAYER_NAME, m_editPlayerName);
}

BOOL CLauncherDlg::OnInitDialog()
{
    // Attaches the tab control, check box and edit box through DoDataExchange, so it comes before
    // their first use.
    CDialog::OnInitDialog();

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_pServerDlg = CreateTabPage<CServerDlg>(*this, m_tabPages, true, "Error Creating Server Dialog Object",
                                             "Error creating Server Dialog");
    m_pClientDlg = CreateTabPage<CClientDlg>(*this, m_tabPages, false, "Error Creating Client Object",
                                             "Error creating Client Dialog");

    m_tabPages.InsertItem(PAGE_SERVER, "Server");
    m_tabPages.InsertItem(PAGE_CLIENT, "Client");
    // On Windows, selecting a tab from code sends no TCN_SELCHANGE, so OnSelChangeTab does not run
    // here. The flag true above goes to the same page that is selected here.
    m_tabPages.SetCurSel(PAGE_SERVER);

    m_chkNoInput.SetCheck(BST_UNCHECKED);
    m_editPlayerName.SetWindowText("");

    return TRUE;
}

// Minimised, the window shows the program's icon in the middle of its client area.
void CLauncherDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

        int cxIcon = GetSystemMetrics(SM_CXICON);
        int cyIcon = GetSystemMetrics(SM_CYICON);
        RECT rect;
        GetClientRect(&rect);
        // The 1 rounds an odd remainder up: a width of 37 and an icon of 32 give x = 3.
        int x = (rect.right - rect.left - cxIcon + 1) / 2;
        int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
    } else {
        CDialog::OnPaint();
    }
}

HCURSOR CLauncherDlg::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hIcon);
}

void CLauncherDlg::OnSelChangeTab(NMHDR*, LRESULT* pResult)
{
    m_model.SelectPage(m_tabPages.GetCurSel());
    ShowTabPage({m_pServerDlg, m_pClientDlg}, m_model.activePage);
    *pResult = 0;
}

LauncherOptions CLauncherDlg::GetLauncherOptions()
{
    m_editPlayerName.GetWindowText(m_model.playerName);
    // Any check state other than BST_CHECKED counts as off.
    m_model.dontCatchInput = m_chkNoInput.GetCheck() == BST_CHECKED;
    return m_model.GetLauncherOptions();
}
