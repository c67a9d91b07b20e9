// AboutDlg: the About box of WizardTemplate.
#pragma once

#include "Resource.h"

class AboutDlg : public CDialog
{
public:
   AboutDlg();
   enum { IDD = IDD_ABOUTBOX };
};
