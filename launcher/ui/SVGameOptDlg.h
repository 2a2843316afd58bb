// The "Game Options" sub-page of the server page: the match options, enabled for the
// current game type.
#pragma once

#include "GameOptionsModel.h"
#include "afx/afx.h"
#include "resource.h"

class SVGameOptDlg : public CDialog {
    DECLARE_DYNAMIC(SVGameOptDlg)
public:
    explicit SVGameOptDlg(CWnd* pParent = nullptr);
    ~SVGameOptDlg() override;

    enum { IDD = IDD_SV_GAMEOPT };

    // Enables the options that the game type uses; other numbers change nothing.
    void EnableForGameType(int gameType);

    // Dialog data
    CEdit m_editFragLimit;
    CEdit m_editTimeLimit;
    CSliderCtrl m_sliderFriendlyFire;
    CStatic m_lblFriendlyFireValue;
    CComboBox m_comboArtefactCount;
    CStatic m_lblFragLimit;
    CStatic m_lblTimeLimit;
    CStatic m_lblFriendlyFire;
    CStatic m_lblArtefactCount;
    CEdit m_editArtefactDelay;
    CStatic m_lblArtefactDelay;
    CStatic m_lblArtefactStay;
    CEdit m_editArtefactStay;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

    GameOptionsModel m_model;
};
