// The "Game Type" sub-page of the server page: the three game types and "Dedicated".
#pragma once

#include "GameTypePageModel.h"
#include "afx/afx.h"
#include "resource.h"

class SVGameTypeDlg : public CDialog {
    DECLARE_DYNAMIC(SVGameTypeDlg)
public:
    // The page's state lives in the server page's model; the page mirrors it.
    SVGameTypeDlg(GameTypePageModel& model, CWnd* pParent);
    ~SVGameTypeDlg() override;

    enum { IDD = IDD_SV_GAMETYPE };

    // Mirrors the model's choices: each enabled as the model says, exactly the chosen one set.
    void ShowChoices();
    // "Dedicated" into the model, read now (the server page reads it at "Start Server").
    void ReadValues();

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

    GameTypePageModel& m_model;
};
