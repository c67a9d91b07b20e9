// PortSelectDlg: the "Port Select" dialog: the available ports, the status of
// the selected one, and its baud rate or its data and clock bits.
#pragma once

#include "PortIO_resource.h"

class Port;

class PortSelectDlg : public CDialog
{
public:
   enum Ports { SerialPorts = 1, ParallelPorts = 2, BothPorts = 3 };

   PortSelectDlg(Port& port, int ports, bool advanced, CWnd* parent = NULL);

   bool IsSerialSelected() const { return m_serial; }
   std::string GetSelectedName() const { return m_name; }

protected:
   virtual BOOL OnInitDialog();
   virtual void OnOK();
   afx_msg void OnSelectPort();
   DECLARE_MESSAGE_MAP()

private:
   void ShowStatus();

   Port& m_port;
   int m_ports;
   bool m_advanced;
   bool m_serial;
   std::string m_name;
};
