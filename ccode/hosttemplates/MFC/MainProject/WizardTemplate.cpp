#include "stdafx.h"
#include "WizardTemplate.h"
#include "WizardTemplateDlg.h"
#include "DownloadManager.h"

WizardTemplateApp theApp;

WizardTemplateApp::WizardTemplateApp()
{
}

BOOL WizardTemplateApp::InitInstance()
{
   CWinApp::InitInstance();
   SetRegistryKey("YourCompany");

   // The port settings live below HKEY_CURRENT_USER\Software\YourCompany\WizardTemplate.
   DownloadManager::Instance()->LoadPortSettings("YourCompany\\WizardTemplate");

   WizardTemplateDlg dlg;
   m_pMainWnd = &dlg;
   dlg.DoModal();

   DownloadManager::Instance()->SavePortSettings("YourCompany\\WizardTemplate");
   return FALSE;
}
