#include "stdafx.h"
#include "WizardTemplate.h"
#include "WizardTemplateDlg.h"
#include "AboutDlg.h"
#include "DownloadManager.h"

namespace
{
   const double SampleMinimum = 2.0;
   const double SampleMaximum = 8.5;
}

BEGIN_MESSAGE_MAP(WizardTemplateDlg, CDialog)
   ON_WM_SYSCOMMAND()
   ON_WM_HSCROLL()
   ON_BN_CLICKED(IDC_DOWNLOAD, OnDownload)
   ON_BN_CLICKED(IDC_RESET, OnReset)
   ON_BN_CLICKED(IDC_PORT, OnPort)
   ON_BN_CLICKED(IDC_ABOUT, OnAbout)
   ON_EN_KILLFOCUS(IDC_SAMPLE_EDIT, OnKillFocusSampleEdit)
//[ChipStatesMessageMap]
END_MESSAGE_MAP()

WizardTemplateDlg::WizardTemplateDlg(CWnd* parent)
   : CDialog(WizardTemplateDlg::IDD, parent), m_sampleValue(5.0)
{
   m_icon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

void WizardTemplateDlg::DoDataExchange(CDataExchange* pDX)
{
   CDialog::DoDataExchange(pDX);
   DDX_Control(pDX, IDC_SAMPLE_SLIDER, m_sampleSlider);
}

BOOL WizardTemplateDlg::OnInitDialog()
{
   CDialog::OnInitDialog();
   CMenu* menu = GetSystemMenu(FALSE);
   if (menu != NULL)
   {
      menu->AppendMenu(MF_SEPARATOR);
      menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, "About");
   }
   SetIcon(m_icon, TRUE);
   SetIcon(m_icon, FALSE);
   m_sampleSlider.SetRange(0, 100);
   ShowSampleValue();
   return TRUE;
}

void WizardTemplateDlg::OnSysCommand(UINT id, LPARAM lParam)
{
   if ((id & 0xFFF0) == IDM_ABOUTBOX)
      OnAbout();
   else
      CDialog::OnSysCommand(id, lParam);
}

BOOL WizardTemplateDlg::PreTranslateMessage(MSG* msg)
{
   if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN &&
       GetFocus() == GetDlgItem(IDC_SAMPLE_EDIT))
   {
      TakeSampleEdit();
      return TRUE;
   }
   return CDialog::PreTranslateMessage(msg);
}

void WizardTemplateDlg::OnDownload()
{
//[DownloadChips]
}

void WizardTemplateDlg::OnReset()
{
//[Reset]
}

void WizardTemplateDlg::OnPort()
{
   DownloadManager::Instance()->ShowPortDlg();
}

void WizardTemplateDlg::OnAbout()
{
   AboutDlg dlg;
   dlg.DoModal();
}

void WizardTemplateDlg::OnHScroll(UINT code, UINT pos, CScrollBar* scrollBar)
{
   if ((CWnd*) scrollBar == (CWnd*) &m_sampleSlider)
   {
      m_sampleValue = SampleMinimum + (SampleMaximum - SampleMinimum) * m_sampleSlider.GetPos() / 100.0;
      ShowSampleValue();
      // Here the application would call a CAM method with the new value.
   }
   CDialog::OnHScroll(code, pos, scrollBar);
}

void WizardTemplateDlg::OnKillFocusSampleEdit()
{
   TakeSampleEdit();
}

void WizardTemplateDlg::TakeSampleEdit()
{
   CString text;
   GetDlgItemText(IDC_SAMPLE_EDIT, text);
   double value = atof(text);
   if (value < SampleMinimum)
      value = SampleMinimum;
   if (value > SampleMaximum)
      value = SampleMaximum;
   m_sampleValue = value;
   ShowSampleValue();
}

void WizardTemplateDlg::ShowSampleValue()
{
   CString text;
   text.Format("%.2f Units", m_sampleValue);
   SetDlgItemText(IDC_SAMPLE_EDIT, text);
   m_sampleSlider.SetPos((int) ((m_sampleValue - SampleMinimum) * 100.0 / (SampleMaximum - SampleMinimum) + 0.5));
}

//[ChipStatesImplementations]
