// The main window: the player settings and the tab control with the server and client pages.
#pragma once

#include "LauncherOptions.h"
#include "MainWindowModel.h"
#include "afx/afx.h"
#include "resource.h"

class CServerDlg;
class CClientDlg;

class CLauncherDlg : public CDialog {
public:
    explicit CLauncherDlg(CWnd* pParent = nullptr);
    ~CLauncherDlg() override;

    enum { IDD = IDD_DRIFTER_NET_DIALOG };

    // The player name of box 1021 and the state of box 1001, read now.
    LauncherOptions GetLauncherOptions();

    // Dialog data
    HICON m_hIcon;
    CTabCtrl m_tabPages;
    CServerDlg* m_pServerDlg = nullptr;
    CClientDlg* m_pClientDlg = nullptr;
    CButton m_chkNoInput;
    CEdit m_editPlayerName;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();
    afx_msg void OnSelChangeTab(NMHDR* pNMHDR, LRESULT* pResult);

    MainWindowModel m_model;
};
