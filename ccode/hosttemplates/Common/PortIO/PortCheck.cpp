/*
 * Translates a port name into an I/O address, trying the registry first and probing the hardware
 * through WinIo only if that fails. Results are Windows error codes, which the port dialog turns
 * into messages. The address is written only when a port is found.
 */
#include "stdafx.h"
#include "PortCheck.h"
#include "WinIoWrapper.h"

namespace
{
   bool IsParallelAddress(DWORD address)
   {
      return address == 0x278 || address == 0x378 || address == 0x3BC;
   }

   // The result indexes the three-entry address tables below, so the callers must first rule out
   // -1. The comparison is exact: "lpt1" gives -1.
   int PortIndex(const std::string& name)
   {
      if (name == "LPT1") return 0;
      if (name == "LPT2") return 1;
      if (name == "LPT3") return 2;
      return -1;
   }

   // Systems of the NT family: the hardware description in the registry.
   bool FromRegistry(int index, WORD& address)
   {
      HKEY key;
      char path[128];
      sprintf(path, "HARDWARE\\DEVICEMAP\\PARALLEL PORTS");
      if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
         return false;
      ::RegCloseKey(key);
      // Ports listed there use the standard addresses in order.
      static const WORD standard[] = { 0x378, 0x278, 0x3BC };
      address = standard[index];
      return IsParallelAddress(address);
   }

   // Otherwise: probing the standard address through WinIo.
   bool Probe(int index, WORD& address)
   {
      static const WORD probe[] = { 0x278, 0x378, 0x3BC };
      DWORD value = 0;
      // The dialog can get here before any parallel port was opened, so the driver may still need
      // starting.
      if (!WinIoWrapper::Instance().Initialize())
         return false;
      // A port that reads 0xFF is taken as absent.
      if (!WinIoWrapper::Instance().GetPortVal(probe[index], &value, 1) || (value & 0xFF) == 0xFF)
         return false;
      address = probe[index];
      return true;
   }
}

int PortCheck::FindParallelPort(const std::string& name, WORD& address)
{
   const int index = PortIndex(name);
   if (index < 0)
      return ERROR_FILE_NOT_FOUND;
   if (FromRegistry(index, address) || Probe(index, address))
      return //[ParallelSuccess]
   return ERROR_FILE_NOT_FOUND;
}

int PortCheck::CheckParallelPort(const std::string& name)
{
   // The address is needed only for the call; the caller gets the error code, where ERROR_SUCCESS,
   // not a nonzero value, means present.
   WORD address = 0;
   return FindParallelPort(name, address);
}
