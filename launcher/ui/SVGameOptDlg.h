// The "Game Options" sub-page of the server page: the match options, enabled for the
// current game type.
#pragma once

#include "GameOptionsModel.h"
#include "afx/afx.h"
#include "resource.h"

class SVGameOptDlg : public CDialog {
    DECLARE_DYNAMIC(SVGameOptDlg)
public:
    // The page's state lives in the server page's model; the page mirrors it.
    SVGameOptDlg(GameOptionsModel& model, CWnd* pParent);
    ~SVGameOptDlg() override;

    enum { IDD = IDD_SV_GAMEOPT };

    // Mirrors the model's enabling (which follows the current game type); values stay.
    void ShowEnabling();
    // The controls' values into the model, read now whatever their enabled state.
    void ReadValues();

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

    GameOptionsModel& m_model;
};
