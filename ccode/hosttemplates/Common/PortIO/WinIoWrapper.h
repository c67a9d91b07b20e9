// WinIoWrapper: the single wrapper of the WinIo port-access library
// ("WinIO.dll" in the application's folder).
#pragma once

class WinIoWrapper
{
public:
   static WinIoWrapper& Instance();

   bool Initialize();
   void Shutdown();
   bool IsInitialized() const { return m_initialized; }
   bool GetPortVal(WORD port, DWORD* value, BYTE size);
   bool SetPortVal(WORD port, DWORD value, BYTE size);

private:
   WinIoWrapper();
   ~WinIoWrapper();

   typedef bool (__stdcall* InitializeFn)();
   typedef void (__stdcall* ShutdownFn)();
   typedef bool (__stdcall* GetPortValFn)(WORD, PDWORD, BYTE);
   typedef bool (__stdcall* SetPortValFn)(WORD, DWORD, BYTE);

   HMODULE m_library;
   bool m_initialized;
   InitializeFn m_initialize;
   ShutdownFn m_shutdown;
   GetPortValFn m_getPortVal;
   SetPortValFn m_setPortVal;
};
