#include "stdafx.h"
#include "SerialPort.h"

#include <stdio.h>

namespace
{
   const char STX = 0x02;
   const char ETX = 0x03;
}

SerialPort::SerialPort()
   : m_handle(INVALID_HANDLE_VALUE)
{
   m_settings["PORTNAME"] = "COM1";
   m_settings["BAUDRATE"] = "57600";
}

SerialPort::~SerialPort()
{
   Close();
}

int SerialPort::CheckPort(const std::string& name)
{
   std::string path = "\\\\.\\" + name;
   HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
   if (h == INVALID_HANDLE_VALUE)
      return (int) ::GetLastError();
   ::CloseHandle(h);
   return ERROR_SUCCESS;
}

bool SerialPort::Open()
{
   Close();
   const std::string name = GetSetting("PORTNAME");
   if (CheckPort(name) != ERROR_SUCCESS)
   {
      SetLastError("Port " + name + " is not available.");
      return false;
   }
   std::string path = "\\\\.\\" + name;
   m_handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING,
                            FILE_FLAG_OVERLAPPED, NULL);
   if (m_handle == INVALID_HANDLE_VALUE)
   {
      SetLastError("Could not open " + name + ".");
      return false;
   }
   ::SetupComm(m_handle, 1200, 1200);
   DCB dcb;
   memset(&dcb, 0, sizeof(dcb));
   dcb.DCBlength = sizeof(dcb);
   ::GetCommState(m_handle, &dcb);
   dcb.BaudRate = (DWORD) atol(GetSetting("BAUDRATE").c_str());
   dcb.fBinary = TRUE;
   dcb.fParity = FALSE;
   dcb.Parity = NOPARITY;
   dcb.ByteSize = 8;
   dcb.StopBits = ONESTOPBIT;
   dcb.fOutxCtsFlow = TRUE;
   dcb.fOutxDsrFlow = FALSE;
   dcb.fDtrControl = DTR_CONTROL_DISABLE;
   dcb.fRtsControl = RTS_CONTROL_ENABLE;
   dcb.fOutX = TRUE;
   dcb.fInX = TRUE;
   dcb.XonChar = 17;
   dcb.XoffChar = 19;
   dcb.fAbortOnError = TRUE;
   if (!::SetCommState(m_handle, &dcb) || !SetTimeouts(1000, 1000))
   {
      Close();
      SetLastError("Could not set up " + name + ".");
      return false;
   }
   for (int poll = 0; poll < 100; ++poll)
   {
      DWORD status = 0;
      if (::GetCommModemStatus(m_handle, &status) && (status & MS_CTS_ON))
         return true;
      ::Sleep(5);
   }
   Close();
   SetLastError("Serial port waiting for CTS");
   return false;
}

void SerialPort::Close()
{
   if (m_handle != INVALID_HANDLE_VALUE)
      ::CloseHandle(m_handle);
   m_handle = INVALID_HANDLE_VALUE;
}

bool SerialPort::SetTimeouts(DWORD read, DWORD write)
{
   COMMTIMEOUTS t;
   memset(&t, 0, sizeof(t));
   t.ReadTotalTimeoutConstant = read;
   t.WriteTotalTimeoutConstant = write;
   return ::SetCommTimeouts(m_handle, &t) != FALSE;
}

void SerialPort::SetXonXoff(bool on)
{
   DCB dcb;
   memset(&dcb, 0, sizeof(dcb));
   dcb.DCBlength = sizeof(dcb);
   if (::GetCommState(m_handle, &dcb))
   {
      dcb.fOutX = on ? TRUE : FALSE;
      dcb.fInX = on ? TRUE : FALSE;
      ::SetCommState(m_handle, &dcb);
   }
}

bool SerialPort::Write(const void* data, DWORD size, DWORD& written)
{
   OVERLAPPED ov;
   memset(&ov, 0, sizeof(ov));
   ov.hEvent = ::CreateEvent(NULL, TRUE, FALSE, NULL);
   written = 0;
   BOOL ok = ::WriteFile(m_handle, data, size, &written, &ov);
   if (!ok && ::GetLastError() == ERROR_IO_PENDING)
      ok = ::GetOverlappedResult(m_handle, &ov, &written, TRUE);
   ::CloseHandle(ov.hEvent);
   return ok && written == size;
}

bool SerialPort::WriteText(const std::string& text)
{
   DWORD written = 0;
   if (Write(text.data(), (DWORD) text.size(), written))
      return true;
   char message[128];
   sprintf(message, "Data not written successfully:\n  Bytes sent:    %d\n  Bytes written: %d",
           (int) text.size(), (int) written);
   SetLastError(message);
   return false;
}

int SerialPort::Read(char* buffer, int size)
{
   int total = 0;
   for (int attempt = 0; attempt < 15 && total < size; ++attempt)
   {
      OVERLAPPED ov;
      memset(&ov, 0, sizeof(ov));
      ov.hEvent = ::CreateEvent(NULL, TRUE, FALSE, NULL);
      DWORD got = 0;
      BOOL ok = ::ReadFile(m_handle, buffer + total, (DWORD) (size - total), &got, &ov);
      if (!ok && ::GetLastError() == ERROR_IO_PENDING)
         ::GetOverlappedResult(m_handle, &ov, &got, TRUE);
      ::CloseHandle(ov.hEvent);
      total += (int) got;
      if (total > 0 && buffer[total - 1] == 0)
         break;
      ::Sleep(10 * (attempt + 1));
   }
   return total;
}

void SerialPort::ResetBoard()
{
   const char reset[] = { ETX, 'R', 'F', 'F', ETX };
   DWORD written = 0;
   Write(reset, sizeof(reset), written);
}

PortBase::ConfigureResult SerialPort::ConfigureData(const BYTE* data, int size, char destination,
                                                    bool verify)
{
   if (!IsOpen())
   {
      SetLastError("Serial port is not open.");
      return WriteFailed;
   }
   SetXonXoff(true);

   static const char digits[] = "0123456789ABCDEF";
   std::string text;
   text.reserve((size_t) (size + 6) * 2);
   for (int i = 0; i < size + 6; ++i)
   {
      BYTE b = (i < 5 || i >= size + 5) ? 0 : data[i - 5];
      text += digits[b >> 4];
      text += digits[b & 0x0F];
   }

   ConfigureResult result = ConfigureOK;
   ::EscapeCommFunction(m_handle, CLRDTR);
   ::EscapeCommFunction(m_handle, SETDTR);
   char head[7];
   sprintf(head, "%c%c%04X", STX, destination, (unsigned) text.size());
   if (!WriteText(std::string(head, 6)))
      result = WriteFailed;
   if (result == ConfigureOK && destination == '0')
      ::Sleep(50);
   for (size_t at = 0; result == ConfigureOK && at < text.size(); at += 1000)
      if (!WriteText(text.substr(at, 1000)))
         result = WriteFailed;
   if (result == ConfigureOK && !WriteText(std::string(1, ETX)))
      result = WriteFailed;

   if (result == ConfigureOK && verify)
   {
      SetTimeouts(100, 100);
      const char query[] = { STX, '?', ETX };
      DWORD written = 0;
      char reply[2] = { 0, 0 };
      int got = Write(query, sizeof(query), written) ? Read(reply, 1) : 0;
      if (got == 0 || reply[0] == '1')
      {
         SetLastError(got == 0 ? "Could not read serial line.  Chip download status unknown."
                               : "Chip did not configure properly.  Could not read serial port.");
         result = StatusFailed;
      }
      else if (reply[0] == '2')
      {
         SetLastError("Chip did not configure properly.  Checksum didn't match.");
         result = StatusFailed;
      }
      else if (reply[0] == '3')
      {
         SetLastError("Chip did not configure properly.  Serial write timed out.");
         result = StatusFailed;
      }
      SetTimeouts(1000, 1000);
   }
   if (result != ConfigureOK)
      ResetBoard();
   SetXonXoff(false);
   return result;
}

bool SerialPort::GetBoardVersion(std::string& version)
{
   if (!IsOpen())
   {
      SetLastError("Serial port is not open.");
      return false;
   }
   SetTimeouts(200, 200);
   const char query[] = { STX, '#', ETX };
   DWORD written = 0;
   char reply[513];
   memset(reply, 0, sizeof(reply));
   int got = Write(query, sizeof(query), written) ? Read(reply, 512) : 0;
   SetTimeouts(1000, 1000);
   if (got == 0)
   {
      SetLastError("Could not read from serial port.");
      return false;
   }
   version = reply;
   return true;
}

bool SerialPort::ReadADC(int channel, char* buffer, int size)
{
   if (!IsOpen())
   {
      SetLastError("Serial port is not open.");
      return false;
   }
   const char query[] = { STX, 'V', (char) ('0' + channel), ETX };
   DWORD written = 0;
   int got = Write(query, sizeof(query), written) ? Read(buffer, size) : 0;
   if (got == 0)
   {
      SetLastError("Could not read from serial port.");
      return false;
   }
   return true;
}
