// Port: the port the application uses, forwarding to the active serial or
// parallel port ("PORTTYPE" "SERIAL" or "PARALLEL").
#pragma once

#include "PortBase.h"

class SerialPort;
class ParallelPort;

class Port
{
public:
   Port();
   ~Port();

   bool Open();
   void Close();
   bool IsOpen() const;
   // The port selection dialog; advanced settings can be switched off.
   bool SelectPortDlg(bool advanced);
   const char* GetPortType() const;
   void SetSetting(const std::string& name, const std::string& value);
   std::string GetSetting(const std::string& name) const;
   bool ReadSettings(const char* key);
   bool WriteSettings(const char* key) const;
   bool Configure(const BYTE* data, int size, char destination, bool verify);
   bool GetBoardVersion(std::string& version);
   bool ReadADC(int channel, char* buffer, int size);
   const char* GetLastError() const;

   // Makes the serial or the parallel port active, with the given port name.
   void SelectPort(bool serial, const std::string& name);

private:
   SerialPort* m_serial;
   ParallelPort* m_parallel;
   PortBase* m_active;
};
