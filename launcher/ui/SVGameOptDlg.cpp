/*
 * Shows the match options held in a GameOptionsModel and carries the player's input back into it.
 * OnInitDialog fills the controls from the model, ShowEnabling applies the model's enabled flags,
 * and ReadValues copies the controls' contents back. The slider updates the model while it moves,
 * whereas edit and combo box text stays in the controls until ReadValues runs. The model is held
 * by reference, so it has to outlive the dialog, and the window has to exist before ShowEnabling
 * or ReadValues is called.
 */
#include "SVGameOptDlg.h"

#include <string>

IMPLEMENT_DYNAMIC(SVGameOptDlg, CDialog)

BEGIN_MESSAGE_MAP(SVGameOptDlg, CDialog)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

SVGameOptDlg::SVGameOptDlg(GameOptionsModel& model, CWnd* pParent) : CDialog(IDD, pParent), m_model(model)
{
}

SVGameOptDlg::~SVGameOptDlg() = default;

// Binds members to control windows and transfers no values; texts and positions are moved by
// OnInitDialog and ReadValues instead.
void SVGameOptDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EDIT_FRAG_LIMIT, m_editFragLimit);
    DDX_Control(pDX, IDC_EDIT_TIME_LIMIT, m_editTimeLimit);
    DDX_Control(pDX, IDC_SLIDER_FRIENDLY_FIRE, m_sliderFriendlyFire);
    DDX_Control(pDX, IDC_LBL_FRIENDLY_FIRE_VALUE, m_lblFriendlyFireValue);
    DDX_Control(pDX, IDC_COMBO_ARTEFACT_COUNT, m_comboArtefactCount);
    DDX_Control(pDX, IDC_LBL_FRAG_LIMIT, m_lblFragLimit);
    DDX_Control(pDX, IDC_LBL_TIME_LIMIT, m_lblTimeLimit);
    DDX_Control(pDX, IDC_LBL_FRIENDLY_FIRE, m_lblFriendlyFire);
    DDX_Control(pDX, IDC_LBL_ARTEFACT_COUNT, m_lblArtefactCount);
    DDX_Control(pDX, IDC_EDIT_ARTEFACT_DELAY, m_editArtefactDelay);
    DDX_Control(pDX, IDC_LBL_ARTEFACT_DELAY, m_lblArtefactDelay);
    DDX_Control(pDX, IDC_LBL_ARTEFACT_STAY, m_lblArtefactStay);
    DDX_Control(pDX, IDC_EDIT_ARTEFACT_STAY, m_editArtefactStay);
}

BOOL SVGameOptDlg::OnInitDialog()
{
    // Comes first because, as in MFC, the base call runs DoDataExchange; before it the control
    // members have no window to act on.
    CDialog::OnInitDialog();

    m_sliderFriendlyFire.EnableWindow(FALSE);
    m_lblFriendlyFire.EnableWindow(FALSE);
    m_lblFriendlyFireValue.EnableWindow(FALSE);
    // Setting the slider from code sends no WM_HSCROLL, so OnHScroll will not fill this label at
    // start-up.
    m_lblFriendlyFireValue.SetWindowText(m_model.friendlyFireLabel.c_str());

    // The range precedes SetPos because a trackbar clamps its position to the range in force at
    // that moment.
    m_sliderFriendlyFire.SetRange(FRIENDLY_FIRE_MIN, FRIENDLY_FIRE_MAX);
    m_sliderFriendlyFire.ClearTics();
    for (int tick : FRIENDLY_FIRE_TICKS)
        m_sliderFriendlyFire.SetTic(tick);
    m_sliderFriendlyFire.SetPageSize(FRIENDLY_FIRE_PAGE);
    m_sliderFriendlyFire.SetPos(m_model.friendlyFire);

    m_comboArtefactCount.EnableWindow(FALSE);
    m_lblArtefactCount.EnableWindow(FALSE);

    // " 5", "10", ... "40": the width of 2 keeps the sorted box in numeric order, and each
    // entry stores its number where the box put it.
    for (int entry = 0; entry < ARTEFACT_COUNT_ENTRIES; ++entry) {
        int at = m_comboArtefactCount.AddString(GameOptionsModel::ArtefactCountEntryText(entry).c_str());
        m_comboArtefactCount.SetItemData(at, static_cast<DWORD_PTR>(GameOptionsModel::ArtefactCountEntryValue(entry)));
    }
    // Selecting by index needs the entries in place, so this follows the loop.
    m_comboArtefactCount.SetCurSel(m_model.artefactCountSelection);

    m_editFragLimit.SetWindowText(m_model.fragLimitText.c_str());
    m_lblFragLimit.EnableWindow(TRUE);

    m_editTimeLimit.SetWindowText(m_model.timeLimitText.c_str());
    m_lblTimeLimit.EnableWindow(TRUE);

    m_editArtefactDelay.SetWindowText(m_model.artefactDelayText.c_str());
    m_lblArtefactDelay.EnableWindow(FALSE);
    m_editArtefactDelay.EnableWindow(FALSE);

    m_editArtefactStay.SetWindowText(m_model.artefactStayText.c_str());

    return TRUE;
}

// The time limit has no flag here and keeps the state it already has, whatever the game type;
// artefactEnabled alone drives six controls.
void SVGameOptDlg::ShowEnabling()
{
    m_editFragLimit.EnableWindow(m_model.fragLimitEnabled);
    m_lblFragLimit.EnableWindow(m_model.fragLimitEnabled);

    m_sliderFriendlyFire.EnableWindow(m_model.friendlyFireEnabled);
    m_lblFriendlyFire.EnableWindow(m_model.friendlyFireEnabled);
    m_lblFriendlyFireValue.EnableWindow(m_model.friendlyFireEnabled);

    m_comboArtefactCount.EnableWindow(m_model.artefactEnabled);
    m_lblArtefactCount.EnableWindow(m_model.artefactEnabled);
    m_editArtefactDelay.EnableWindow(m_model.artefactEnabled);
    m_lblArtefactDelay.EnableWindow(m_model.artefactEnabled);
    m_editArtefactStay.EnableWindow(m_model.artefactEnabled);
    m_lblArtefactStay.EnableWindow(m_model.artefactEnabled);
}

static std::string BoxText(const CEdit& box)
{
    std::string text;
    box.GetWindowText(text);
    return text;
}

void SVGameOptDlg::ReadValues()
{
    m_model.fragLimitText = BoxText(m_editFragLimit);
    m_model.timeLimitText = BoxText(m_editTimeLimit);
    // Goes through the setter, as OnHScroll does, rather than writing friendlyFire directly,
    // because friendlyFireLabel belongs to the same value.
    m_model.SetFriendlyFire(m_sliderFriendlyFire.GetPos());
    // The sorted box keeps the entries in insertion order (" 5" before "10"), so the
    // selected position is the model's entry. The edit field's text goes too: the player may
    // have typed a number there instead of choosing one.
    m_model.artefactCountSelection = m_comboArtefactCount.GetCurSel();
    // When nothing in the list is selected, GetCurSel gives CB_ERR (-1) and this text is what is
    // left of the player's choice.
    m_comboArtefactCount.GetWindowText(m_model.artefactCountText);
    m_model.artefactDelayText = BoxText(m_editArtefactDelay);
    m_model.artefactStayText = BoxText(m_editArtefactStay);
}

// Every movement of the slider, by mouse or keyboard, dragging included, shows its position.
void SVGameOptDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
    if (pScrollBar != nullptr && pScrollBar == &m_sliderFriendlyFire) {
        // The control is asked for its position because in Win32 nPos holds it only for the thumb
        // codes, not for line, page or end-of-track ones.
        m_model.SetFriendlyFire(m_sliderFriendlyFire.GetPos());
        m_lblFriendlyFireValue.SetWindowText(m_model.friendlyFireLabel.c_str());
    }
}
