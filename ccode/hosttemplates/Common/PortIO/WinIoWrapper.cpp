#include "stdafx.h"
#include "WinIoWrapper.h"

WinIoWrapper& WinIoWrapper::Instance()
{
   static WinIoWrapper wrapper;
   return wrapper;
}

WinIoWrapper::WinIoWrapper()
   : m_library(NULL), m_initialized(false), m_initialize(NULL), m_shutdown(NULL),
     m_getPortVal(NULL), m_setPortVal(NULL)
{
}

WinIoWrapper::~WinIoWrapper()
{
   Shutdown();
}

bool WinIoWrapper::Initialize()
{
   if (m_initialized)
      return true;
   if (m_library == NULL)
   {
      char path[MAX_PATH];
      ::GetModuleFileNameA(NULL, path, MAX_PATH);
      char* slash = strrchr(path, '\\');
      if (slash != NULL)
         slash[1] = 0;
      strcat(path, "WinIO.dll");
      m_library = ::LoadLibraryA(path);
      if (m_library == NULL)
         return false;
      m_initialize = (InitializeFn) ::GetProcAddress(m_library, "InitializeWinIo");
      m_shutdown = (ShutdownFn) ::GetProcAddress(m_library, "ShutdownWinIo");
      m_getPortVal = (GetPortValFn) ::GetProcAddress(m_library, "GetPortVal");
      m_setPortVal = (SetPortValFn) ::GetProcAddress(m_library, "SetPortVal");
   }
   if (!m_initialize || !m_shutdown || !m_getPortVal || !m_setPortVal)
      return false;
   m_initialized = m_initialize();
   return m_initialized;
}

void WinIoWrapper::Shutdown()
{
   if (m_initialized && m_shutdown)
      m_shutdown();
   m_initialized = false;
   if (m_library != NULL)
      ::FreeLibrary(m_library);
   m_library = NULL;
}

bool WinIoWrapper::GetPortVal(WORD port, DWORD* value, BYTE size)
{
   return m_initialized && m_getPortVal(port, value, size);
}

bool WinIoWrapper::SetPortVal(WORD port, DWORD value, BYTE size)
{
   return m_initialized && m_setPortVal(port, value, size);
}
