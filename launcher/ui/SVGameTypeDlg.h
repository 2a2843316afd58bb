// The "Game Type" sub-page of the server page: the three game types and "Dedicated".
#pragma once

#include "GameTypePageModel.h"
#include "afx/afx.h"
#include "resource.h"

class SVGameTypeDlg : public CDialog {
    DECLARE_DYNAMIC(SVGameTypeDlg)
public:
    explicit SVGameTypeDlg(CWnd* pParent = nullptr);
    ~SVGameTypeDlg() override;

    enum { IDD = IDD_SV_GAMETYPE };

    // Sets the choice of that game type and clears the other two; other numbers change nothing.
    void CheckGameType(int gameType);
    void EnableGameType(int gameType, BOOL bEnable);

    // Dialog data
    CButton m_radioDeathmatch;
    CButton m_radioTeamDeathmatch;
    CButton m_radioArtefactHunt;
    CButton m_chkDedicated;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnDeathmatch();
    afx_msg void OnTeamDeathmatch();
    afx_msg void OnArtefactHunt();

    void PickGameType(int gameType);
    CButton& Choice(int gameType);
    void ShowChoices();

    GameTypePageModel m_model;
};
