// PortBase: what every port to the development board offers. Every operation
// returns success or failure and keeps the text of its last error.
#pragma once

#include <map>
#include <string>

typedef std::map<std::string, std::string> PortSettings;

class PortBase
{
public:
   enum ConfigureResult { ConfigureOK = 0, WriteFailed = 1, StatusFailed = 2 };

   PortBase();
   virtual ~PortBase();

   virtual bool Open() = 0;
   virtual void Close() = 0;
   virtual bool IsOpen() const = 0;
   virtual const char* GetPortType() const = 0;

   // Sends data to a destination ('0' primary configuration, '1'
   // reconfiguration, 'A'-'D' serial flash, 'a'-'d' program). With verify the
   // board's status is read back afterwards. A write that fails is always
   // reported (WriteFailed); a bad status only when it was read (StatusFailed).
   virtual ConfigureResult ConfigureData(const BYTE* data, int size, char destination,
                                         bool verify) = 0;
   bool Configure(const BYTE* data, int size, char destination, bool verify);

   virtual bool GetBoardVersion(std::string& version);
   virtual bool ReadADC(int channel, char* buffer, int size);

   void SetSetting(const std::string& name, const std::string& value);
   std::string GetSetting(const std::string& name) const;
   bool ReadSettings(const char* key);
   bool WriteSettings(const char* key) const;

   const char* GetLastError() const { return m_lastError.c_str(); }

protected:
   void SetLastError(const std::string& text) { m_lastError = text; }
   PortSettings m_settings;

private:
   std::string m_lastError;
};
