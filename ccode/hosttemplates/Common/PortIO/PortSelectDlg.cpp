/*
 * Lets the user pick a serial or parallel port, shows whether it can be used, and applies the
 * choice to the Port it was given. Every change of selection runs OnSelectPort, which records the
 * name and kind, enables the matching advanced fields and refreshes the status text. OnOK writes
 * the name and the pins or baud rate into the port but does not open it; Port::SelectPortDlg does
 * that after the dialog closes.
 */
#include "stdafx.h"
#include "PortSelectDlg.h"
#include "Port.h"
#include "PortCheck.h"
#include "SerialPort.h"

BEGIN_MESSAGE_MAP(PortSelectDlg, CDialog)
   ON_CBN_SELCHANGE(IDC_PORT_LIST, OnSelectPort)
END_MESSAGE_MAP()

PortSelectDlg::PortSelectDlg(Port& port, int ports, bool advanced, CWnd* parent)
   : CDialog(IDD_PORT_SELECT, parent), m_port(port), m_ports(ports), m_advanced(advanced),
     m_serial(true)
{
}

BOOL PortSelectDlg::OnInitDialog()
{
   CDialog::OnInitDialog();
   CComboBox* list = (CComboBox*) GetDlgItem(IDC_PORT_LIST);
   // The ports value is a set of flags, so one kind or both can be listed.
   if (m_ports & SerialPorts)
      for (int i = 1; i <= 4; ++i)
      {
         CString name;
         name.Format("COM%d", i);
         list->AddString(name);
      }
   if (m_ports & ParallelPorts)
      for (int i = 1; i <= 3; ++i)
      {
         CString name;
         name.Format("LPT%d", i);
         list->AddString(name);
      }
   // If the port's current name is not in the list, nothing gets selected.
   list->SelectString(-1, m_port.GetSetting("PORTNAME").c_str());
   static const char* const rates[] = { "9600", "19200", "38400", "57600", "115200" };
   CComboBox* baud = (CComboBox*) GetDlgItem(IDC_BAUD_RATE);
   for (int i = 0; i < 5; ++i)
      baud->AddString(rates[i]);
   CComboBox* din = (CComboBox*) GetDlgItem(IDC_DIN_BIT);
   CComboBox* dclk = (CComboBox*) GetDlgItem(IDC_DCLK_BIT);
   for (int bit = 0; bit < 8; ++bit)
   {
      CString text;
      text.Format("%d", bit);
      din->AddString(text);
      dclk->AddString(text);
   }
   baud->SelectString(-1, "57600");
   // The entries were added as 0 to 7, so index and pin number agree; 2 and 5 are also
   // ParallelPort's defaults.
   din->SetCurSel(2);
   dclk->SetCurSel(5);
   // Selecting an entry from code sends no change notification, so the first update is called
   // directly.
   OnSelectPort();
   return TRUE;
}

void PortSelectDlg::OnSelectPort()
{
   CString name;
   GetDlgItemText(IDC_PORT_LIST, name);
   m_name = (const char*) name;
   // Any name that does not start with COM, including an empty one, counts as parallel.
   m_serial = m_name.compare(0, 3, "COM") == 0;
   GetDlgItem(IDC_BAUD_RATE)->EnableWindow(m_advanced && m_serial);
   GetDlgItem(IDC_DIN_BIT)->EnableWindow(m_advanced && !m_serial);
   GetDlgItem(IDC_DCLK_BIT)->EnableWindow(m_advanced && !m_serial);
   ShowStatus();
}

void PortSelectDlg::ShowStatus()
{
   // Both checks return Windows error codes, so one set of messages serves both kinds of port.
   // Codes not handled below keep the general text set here first.
   int status = m_serial ? SerialPort::CheckPort(m_name) : PortCheck::CheckParallelPort(m_name);
   const char* text = "Unrecognized port error.";
   const char* hint = "Check the port's settings in the system's device manager.";
   if (status == ERROR_SUCCESS)
   {
      text = "Port is available and ready for use.";
      hint = "";
   }
   else if (status == ERROR_FILE_NOT_FOUND)
   {
      text = "Port not found.";
      hint = "Choose a port that this computer has.";
   }
   else if (status == ERROR_ACCESS_DENIED)
   {
      text = "Port is already in use.";
      hint = "Close the program that uses the port, or choose another port.";
   }
   SetDlgItemText(IDC_PORT_STATUS, text);
   SetDlgItemText(IDC_PORT_HINT, hint);
}

void PortSelectDlg::OnOK()
{
   if (!m_serial)
   {
      CString din, dclk;
      GetDlgItemText(IDC_DIN_BIT, din);
      GetDlgItemText(IDC_DCLK_BIT, dclk);
      // Returning without the base class's OnOK keeps the dialog open for a correction.
      if (din == dclk)
      {
         AfxMessageBox("Cannot use same pin for both data and clock.", MB_OK | MB_ICONERROR);
         return;
      }
      // SelectPort has to come first, because SetSetting goes to the active port; the other way
      // round, the pins could end up in the serial port's settings.
      m_port.SelectPort(false, m_name);
      m_port.SetSetting("DIN", (const char*) din);
      m_port.SetSetting("DCLK", (const char*) dclk);
   }
   else
   {
      CString baud;
      GetDlgItemText(IDC_BAUD_RATE, baud);
      // The same order applies here, so that BAUDRATE reaches the serial port.
      m_port.SelectPort(true, m_name);
      m_port.SetSetting("BAUDRATE", (const char*) baud);
   }
   // Closes the dialog with IDOK, on which Port::SelectPortDlg reopens the port.
   CDialog::OnOK();
}
