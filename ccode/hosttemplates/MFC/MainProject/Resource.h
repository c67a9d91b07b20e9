// Resource ids of WizardTemplate.
#define IDM_ABOUTBOX                    0x0010
#define IDD_ABOUTBOX                    100
#define IDD_WIZARDTEMPLATE_DIALOG       102
#define IDR_MAINFRAME                   128
#define IDC_DOWNLOAD                    1000
#define IDC_RESET                       1001
#define IDC_PORT                        1002
#define IDC_ABOUT                       1003
#define IDC_SAMPLE_SLIDER               1004
#define IDC_SAMPLE_EDIT                 1005
#define IDC_STATE1                      1006
#define IDC_STATE2                      1007
#define IDC_STATE3                      1008
#define IDC_STATE4                      1009
