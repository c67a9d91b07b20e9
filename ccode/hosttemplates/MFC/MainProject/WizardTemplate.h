// WizardTemplate: the application class.
#pragma once

#include "Resource.h"

class WizardTemplateApp : public CWinApp
{
public:
   WizardTemplateApp();
   virtual BOOL InitInstance();
};

extern WizardTemplateApp theApp;
