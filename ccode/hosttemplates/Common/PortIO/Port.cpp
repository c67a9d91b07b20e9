/*
 * Holds one serial and one parallel port for its whole life and forwards calls to whichever is
 * active. Stored settings, SelectPort or the selection dialog change the active one. Only primary
 * configurations get treatment of their own, in Configure, which may send them a second time with
 * a changed JTAG byte.
 */
#include "stdafx.h"
#include "Port.h"
#include "ParallelPort.h"
#include "PortSelectDlg.h"
#include "Registry.h"
#include "SerialPort.h"

#include <vector>

Port::Port()
   : m_serial(new SerialPort), m_parallel(new ParallelPort)
{
   // Serial is the default until settings or a selection say otherwise.
   m_active = m_serial;
}

Port::~Port()
{
   Close();
   delete m_serial;
   delete m_parallel;
}

bool Port::Open() { return m_active->Open(); }
void Port::Close() { m_active->Close(); }
bool Port::IsOpen() const { return m_active->IsOpen(); }
const char* Port::GetPortType() const { return m_active->GetPortType(); }
void Port::SetSetting(const std::string& name, const std::string& value) { m_active->SetSetting(name, value); }
std::string Port::GetSetting(const std::string& name) const { return m_active->GetSetting(name); }
bool Port::GetBoardVersion(std::string& version) { return m_active->GetBoardVersion(version); }
bool Port::ReadADC(int channel, char* buffer, int size) { return m_active->ReadADC(channel, buffer, size); }
const char* Port::GetLastError() const { return m_active->GetLastError(); }

bool Port::ReadSettings(const char* key)
{
   std::string type;
   // A missing PORTTYPE, or any value other than PARALLEL, selects the serial port.
   if (Registry::ReadString(HKEY_CURRENT_USER, key, "PORTTYPE", type) && type == "PARALLEL")
      m_active = m_parallel;
   else
      m_active = m_serial;
   // Both ports load their settings, so a later switch finds the other one already set up.
   m_serial->ReadSettings(key);
   m_parallel->ReadSettings(key);
   return true;
}

bool Port::WriteSettings(const char* key) const
{
   bool ok = Registry::WriteString(HKEY_CURRENT_USER, key, "PORTTYPE",
                                   m_active == m_parallel ? "PARALLEL" : "SERIAL");
   // The write stands before "&& ok" so that it still runs after an earlier failure; swapped, one
   // failed value would keep the rest from being stored.
   ok = m_serial->WriteSettings(key) && ok;
   return m_parallel->WriteSettings(key) && ok;
}

void Port::SelectPort(bool serial, const std::string& name)
{
   PortBase* next = serial ? (PortBase*) m_serial : (PortBase*) m_parallel;
   // The old port is closed only when the kind changes. Going from COM1 to COM2 just changes the
   // name, which takes effect at the next Open.
   if (next != m_active)
      m_active->Close();
   m_active = next;
   m_active->SetSetting("PORTNAME", name);
}

bool Port::SelectPortDlg(bool advanced)
{
   PortSelectDlg dlg(*this, PortSelectDlg::BothPorts, advanced);
   if (dlg.DoModal() != IDOK)
      return false;
   // The dialog's OnOK has already applied the choice and its pins or baud rate. Closing and
   // reopening makes the port use them, even if it is the same one as before.
   Close();
   SelectPort(dlg.IsSerialSelected(), dlg.GetSelectedName());
   return Open();
}

bool Port::Configure(const BYTE* data, int size, char destination, bool verify)
{
   // Other destinations go out unchanged, in one attempt, with the caller's own verify flag.
   if (destination != '0')
      return m_active->Configure(data, size, destination, verify);

   // A primary configuration: JTAG byte 4 is 80 first, 30 when that fails.
   // The retry needs the board's status, so both sends read it; when the
   // caller asked for no verification only a bad status is forgiven, a
   // write that failed is still reported.
   std::vector<BYTE> copy(data, data + size);
   // The change is made in a copy because the caller's data is const. Streams of four bytes or
   // fewer have no such byte and are sent once, as they are.
   if (size > 4)
      copy[4] = 0x80;
   PortBase::ConfigureResult result = m_active->ConfigureData(&copy[0], size, destination, true);
   if (result != PortBase::ConfigureOK && size > 4)
   {
      copy[4] = 0x30;
      result = m_active->ConfigureData(&copy[0], size, destination, true);
   }
   // If both sends end in StatusFailed, the result is true with verify off and false with verify
   // on. WriteFailed gives false either way.
   if (result == PortBase::StatusFailed && !verify)
      return true;
   return result == PortBase::ConfigureOK;
}
