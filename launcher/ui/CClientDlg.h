// The "Client" page: searches the local network for servers, lists them, joins one.
#pragma once

#include "ClientPageModel.h"
#include "afx/afx.h"
#include "resource.h"

class CClientDlg : public CDialog {
public:
    explicit CClientDlg(CWnd* pParent = nullptr);
    ~CClientDlg() override;

    enum { IDD = IDD_CLIENT_DIALOG };

    // Dialog data
    CButton m_btnJoin;
    CButton m_btnFind;
    CListCtrl m_listHosts;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnFindLanServers();
    afx_msg void OnDestroy();
    afx_msg void OnClickHostList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnColumnClickHostList(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnJoin();

    void FillHostList();

    ClientPageModel m_model;
};
