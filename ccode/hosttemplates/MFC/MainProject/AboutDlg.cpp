#include "stdafx.h"
#include "AboutDlg.h"

AboutDlg::AboutDlg()
   : CDialog(AboutDlg::IDD)
{
}
