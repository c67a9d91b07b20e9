// WizardTemplateDlg: the main dialog: Download, Reset, Port..., About..., the
// sample controls and a state button per chip.
#pragma once

#include "Resource.h"
//[ChipIncludes]

class WizardTemplateDlg : public CDialog
{
public:
   WizardTemplateDlg(CWnd* parent = NULL);
   enum { IDD = IDD_WIZARDTEMPLATE_DIALOG };

protected:
   virtual void DoDataExchange(CDataExchange* pDX);
   virtual BOOL OnInitDialog();
   virtual BOOL PreTranslateMessage(MSG* msg);

   afx_msg void OnSysCommand(UINT id, LPARAM lParam);
   afx_msg void OnDownload();
   afx_msg void OnReset();
   afx_msg void OnPort();
   afx_msg void OnAbout();
   afx_msg void OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar);
   afx_msg void OnKillFocusSampleEdit();
//[ChipStatesDeclarations]
   DECLARE_MESSAGE_MAP()

private:
   void ShowSampleValue();
   void TakeSampleEdit();

   HICON m_icon;
   CSliderCtrl m_sampleSlider;
   double m_sampleValue;

//[ChipMembers]
};
