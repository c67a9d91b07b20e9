/*
 * Sends configuration data by switching two data pins of a parallel port, one for data and one for
 * the clock, through the WinIo driver. Open puts the driver files in place, starts the driver and
 * finds the port's address, which WriteByte then uses for every bit. ConfigureData fails unless
 * Open has succeeded. Nothing is read back from the board, so the outcome is either ConfigureOK or
 * WriteFailed.
 */
#include "stdafx.h"
#include "ParallelPort.h"
#include "PortCheck.h"
#include "WinIoWrapper.h"

#include <stdio.h>

ParallelPort::ParallelPort()
   : m_open(false), m_address(0)
{
   // ReadSettings looks up only names already in this map, so a new setting needs a default here
   // to be loaded.
   m_settings["PORTNAME"] = "LPT1";
   m_settings["DCLK"] = "5";
   m_settings["DIN"] = "2";
   m_settings["PORTADDRESS"] = "";
}

ParallelPort::~ParallelPort()
{
   Close();
}

bool ParallelPort::WriteDriverFiles()
{
   // The driver files travel in the application's resources of type "WinIo".
   static const char* const files[] = { "WinIo.dll", "WinIo.sys", "WinIo.vxd" };
   char folder[MAX_PATH];
   ::GetModuleFileNameA(NULL, folder, MAX_PATH);
   char* slash = strrchr(folder, '\\');
   // Cuts the path after the last backslash, so a file name can be appended directly.
   if (slash != NULL)
      slash[1] = 0;
   for (int i = 0; i < 3; ++i)
   {
      std::string path = std::string(folder) + files[i];
      // Files already there are kept, not overwritten.
      if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
         continue;
      HRSRC found = ::FindResourceA(NULL, files[i], "WinIo");
      if (found == NULL)
         return false;
      HGLOBAL loaded = ::LoadResource(NULL, found);
      DWORD size = ::SizeofResource(NULL, found);
      FILE* out = fopen(path.c_str(), "wb");
      if (out == NULL)
         return false;
      fwrite(::LockResource(loaded), 1, size, out);
      fclose(out);
   }
   return true;
}

bool ParallelPort::Open()
{
   Close();
   // The result is not checked, since Initialize below decides whether the driver can be used.
   WriteDriverFiles();
   WinIoWrapper& io = WinIoWrapper::Instance();
   if (!io.Initialize())
   {
      ::Sleep(500);
      // One more attempt after half a second before giving up.
      if (!io.Initialize())
      {
         SetLastError(std::string("Unable to initialize WinIO parallel port driver:") +
                      "\n\nPlease ensure the WinIO drivers are present in the application directory.");
         return false;
      }
   }
   if (PortCheck::FindParallelPort(GetSetting("PORTNAME"), m_address) != ERROR_SUCCESS)
   {
      SetLastError("Physical port address not found.  Make sure your port is configured properly.");
      return false;
   }
   char text[16];
   sprintf(text, "%X", (unsigned) m_address);
   m_settings["PORTADDRESS"] = text;
   m_open = true;
   return true;
}

void ParallelPort::Close()
{
   // Only the flag is cleared; the driver wrapper is shared and stays as it is.
   m_open = false;
}

bool ParallelPort::WriteByte(BYTE value, int din, int dclk)
{
   WinIoWrapper& io = WinIoWrapper::Instance();
   // Sends the highest bit first. Each bit takes two writes: the data with the clock low, then the
   // same data with the clock high. With DIN 2 and DCLK 5, a 1 bit writes 0x04 and then 0x24, a 0
   // bit 0x00 and then 0x20.
   for (int bit = 7; bit >= 0; --bit)
   {
      DWORD data = (DWORD) (((value >> bit) & 1) << din);
      if (!io.SetPortVal(m_address, data, 1) || !io.SetPortVal(m_address, data | (1u << dclk), 1))
         return false;
   }
   return true;
}

PortBase::ConfigureResult ParallelPort::ConfigureData(const BYTE* data, int size, char destination,
                                                      bool)
{
   if (destination != '0' && destination != '1')
   {
      SetLastError("Unhandled destination.");
      return WriteFailed;
   }
   const int din = atoi(GetSetting("DIN").c_str());
   const int dclk = atoi(GetSetting("DCLK").c_str());
   // Starting from m_open makes a closed port fail below without touching any pin.
   bool ok = m_open;
   // Five zero bytes go before the data and one after it: for size 10, i = 0 to 4 and i = 15 send
   // zero, and i = 5 to 14 send data[0] to data[9]. The first failed byte ends the loop.
   for (int i = 0; ok && i < size + 6; ++i)
      ok = WriteByte((i < 5 || i >= size + 5) ? 0 : data[i - 5], din, dclk);
   // Leaves the clock and data pins low after the last bit.
   ok = ok && WinIoWrapper::Instance().SetPortVal(m_address, 0, 1);
   if (!ok)
   {
      SetLastError("Configuration failed on " + GetSetting("PORTNAME") + ".");
      return WriteFailed;
   }
   return ConfigureOK;
}

bool ParallelPort::GetBoardVersion(std::string&)
{
   SetLastError("Parallel Port does not implement reading board information.");
   return false;
}

bool ParallelPort::ReadADC(int, char*, int)
{
   SetLastError("Parallel Port does not implement reading ADC data.");
   return false;
}
