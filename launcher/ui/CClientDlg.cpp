#include "CClientDlg.h"

#include "CLauncherDlg.h"
#include "ComApartment.h"
#include "HostEnumeration.h"
#include "LaunchRefusal.h"

BEGIN_MESSAGE_MAP(CClientDlg, CDialog)
    ON_BN_CLICKED(IDC_BTN_FIND, &CClientDlg::OnFindLanServers)
    ON_WM_DESTROY()
    ON_NOTIFY(NM_CLICK, IDC_LIST_HOSTS, &CClientDlg::OnClickHostList)
    ON_NOTIFY(LVN_COLUMNCLICK, IDC_LIST_HOSTS, &CClientDlg::OnColumnClickHostList)
    ON_BN_CLICKED(IDC_BTN_JOIN, &CClientDlg::OnJoin)
END_MESSAGE_MAP()

// The search of the discovery layer, as the page model drives it. The buttons follow the
// model's states as the search goes (a button that has the focus hands it on before it is
// disabled); the user-interface thread waits in EnumerateHosts for the whole search and
// takes no input meanwhile.
CClientDlg::CClientDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_model(HostSearch{[this] {
                                                    EnableDlgControl(m_btnJoin, FALSE);
                                                    return InitDirectPlay();
                                                },
                                                [this] {
                                                    EnableDlgControl(m_btnFind, FALSE);
                                                    CWaitCursor wait;
                                                    return EnumerateHosts();
                                                },
                                                [] { ShutdownDirectPlay(); }})
{
}

CClientDlg::~CClientDlg() = default;

void CClientDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_BTN_JOIN, m_btnJoin);
    DDX_Control(pDX, IDC_BTN_FIND, m_btnFind);
    DDX_Control(pDX, IDC_LIST_HOSTS, m_listHosts);
}

BOOL CClientDlg::OnInitDialog()
{
    // Has to run first: it calls DoDataExchange, which attaches the members to the controls used
    // below.
    CDialog::OnInitDialog();

    m_btnJoin.EnableWindow(m_model.joinEnabled);
    m_btnFind.EnableWindow(m_model.findEnabled);

    RECT rect;
    m_listHosts.GetWindowRect(&rect);
    // Four equal columns, each one pixel short of a quarter, so together they stay narrower than
    // the list: 450 pixels give 111 each, 444 in all.
    int width = (rect.right - rect.left) / 4 - 1;
    m_listHosts.InsertColumn(0, "Name", LVCFMT_LEFT, width);
    m_listHosts.InsertColumn(1, "Level", LVCFMT_LEFT, width);
    m_listHosts.InsertColumn(2, "Game Type", LVCFMT_LEFT, width);
    m_listHosts.InsertColumn(3, "Players", LVCFMT_LEFT, width);

    m_listHosts.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);

    // Paired with the CoUninitialize in OnDestroy.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    return TRUE;
}

void CClientDlg::OnFindLanServers()
{
    while (m_listHosts.GetItemCount() > 0)
        m_listHosts.DeleteItem(0);
    m_listHosts.RedrawWindow();

    m_model.OnFindLanServers();

    EnableDlgControl(m_btnJoin, m_model.joinEnabled);
    m_btnFind.EnableWindow(m_model.findEnabled);
    FillHostList();
    GotoDlgCtrl(&m_btnFind);  // where the search took the focus from, ready for the next one
}

// The rows of the model, in its order, each with its record's index, and the model's
// selected row selected.
void CClientDlg::FillHostList()
{
    while (m_listHosts.GetItemCount() > 0)
        m_listHosts.DeleteItem(0);
    for (std::size_t row = 0; row < m_model.rows.size(); ++row) {
        const HostRow& host = m_model.rows[row];
        LVITEM item = {};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = static_cast<int>(row);
        item.pszText = const_cast<char*>(host.name.c_str());
        item.lParam = static_cast<LPARAM>(host.recordIndex);
        int at = m_listHosts.InsertItem(&item);
        m_listHosts.SetItemText(at, 1, host.level.c_str());
        m_listHosts.SetItemText(at, 2, host.gameType.c_str());
        m_listHosts.SetItemText(at, 3, host.players.c_str());
    }
    if (m_model.selectedRow >= 0)
        m_listHosts.SetItemState(m_model.selectedRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Join is enabled by a click on a row only; keyboard selection leaves it as it is.
void CClientDlg::OnClickHostList(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMITEMACTIVATE* pClick = reinterpret_cast<const NMITEMACTIVATE*>(pNMHDR);
    m_model.OnClickHostList(pClick->iItem);
    EnableDlgControl(m_btnJoin, m_model.joinEnabled);
}

// The selection may have moved by keyboard since the last click: the model takes it from
// the list before it sorts.
void CClientDlg::OnColumnClickHostList(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const NMLISTVIEW* pColumn = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    m_model.SelectRow(m_listHosts.GetNextItem(-1, LVNI_SELECTED));
    m_model.OnClickColumn(pColumn->iSubItem);
    FillHostList();
}

void CClientDlg::OnJoin()
{
    m_model.SelectRow(m_listHosts.GetNextItem(-1, LVNI_SELECTED));

    CLauncherDlg* pMainWnd = dynamic_cast<CLauncherDlg*>(GetOwner());
    LauncherOptions options = pMainWnd != nullptr ? pMainWnd->GetLauncherOptions() : LauncherOptions{};

    const LaunchOutcome outcome = m_model.OnJoin(options);
    EnableDlgControl(m_btnJoin, m_model.joinEnabled);  // the focus goes on to Find LAN Servers
    ReportLaunchRefusal(outcome);
}

void CClientDlg::OnDestroy()
{
    CDialog::OnDestroy();
    // Done before the apartment is left, because DirectPlay's objects may be COM objects that
    // belong to it.
    ShutdownDirectPlay();
    CoUninitialize();
}
