// SerialPort: the board's serial line ("PORTNAME" "COM1", "BAUDRATE" "57600").
// Streams go out as ASCII hexadecimal between STX and ETX.
#pragma once

#include "PortBase.h"

class SerialPort : public PortBase
{
public:
   SerialPort();
   virtual ~SerialPort();

   virtual bool Open();
   virtual void Close();
   virtual bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
   virtual const char* GetPortType() const { return "SERIAL"; }
   virtual ConfigureResult ConfigureData(const BYTE* data, int size, char destination, bool verify);
   virtual bool GetBoardVersion(std::string& version);
   virtual bool ReadADC(int channel, char* buffer, int size);

   // Whether the named port exists and is free.
   static int CheckPort(const std::string& name);

private:
   bool Write(const void* data, DWORD size, DWORD& written);
   bool WriteText(const std::string& text);
   bool SetTimeouts(DWORD read, DWORD write);
   int Read(char* buffer, int size);
   void ResetBoard();
   void SetXonXoff(bool on);

   HANDLE m_handle;
};
