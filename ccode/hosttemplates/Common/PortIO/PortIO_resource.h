// Resource ids of the port I/O library.
#define IDD_PORT_SELECT                 2000
// PortSelectDlg finds its controls by these numbers, so they must agree with the dialog resource
// and stay distinct within the dialog.
#define IDC_PORT_LIST                   2001
#define IDC_PORT_STATUS                 2002
#define IDC_PORT_HINT                   2003
#define IDC_BAUD_RATE                   2004
#define IDC_DIN_BIT                     2005
#define IDC_DCLK_BIT                    2006
#define IDC_BAUD_LABEL                  2007
#define IDC_DIN_LABEL                   2008
#define IDC_DCLK_LABEL                  2009
