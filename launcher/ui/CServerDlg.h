// The "Server" page: the map list of the current game type, the game-type and game-options
// sub-pages, and "Start Server".
#pragma once

#include "ServerPageModel.h"
#include "afx/afx.h"
#include "resource.h"

class SVGameTypeDlg;
class SVGameOptDlg;

class CServerDlg : public CDialog {
    DECLARE_DYNAMIC(CServerDlg)
public:
    explicit CServerDlg(CWnd* pParent = nullptr);
    ~CServerDlg() override;

    enum { IDD = IDD_SERVER_DIALOG };

    // Makes a game type current: its choice set, the options enabled for it, its maps listed.
    void SetGameType(int gameType);
    void FillMapList();

    // Dialog data
    CButton m_btnStartServer;
    CListBox m_listMaps;
    CTabCtrl m_tabSettings;
    SVGameTypeDlg* m_pGameTypeDlg = nullptr;
    SVGameOptDlg* m_pGameOptDlg = nullptr;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnStartServer();
    afx_msg void OnSelChangeMapList();
    afx_msg void OnSelChangeTab(NMHDR* pNMHDR, LRESULT* pResult);

    void ShowGameType();

    // The page's state and rules, and the models of both sub-pages, which the sub-pages
    // mirror and read their controls into.
    ServerPageModel m_model;
};
