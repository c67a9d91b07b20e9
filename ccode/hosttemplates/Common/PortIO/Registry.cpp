#include "stdafx.h"
#include "Registry.h"

bool Registry::ReadString(HKEY root, const char* key, const char* name, std::string& value)
{
   HKEY handle;
   if (::RegOpenKeyExA(root, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
      return false;
   char buffer[512];
   DWORD size = sizeof(buffer) - 1;
   DWORD type = 0;
   LONG result = ::RegQueryValueExA(handle, name, NULL, &type, (BYTE*) buffer, &size);
   ::RegCloseKey(handle);
   if (result != ERROR_SUCCESS || type != REG_SZ)
      return false;
   buffer[size < sizeof(buffer) ? size : sizeof(buffer) - 1] = 0;
   value = buffer;
   return true;
}

bool Registry::WriteString(HKEY root, const char* key, const char* name, const char* value)
{
   HKEY handle;
   if (::RegCreateKeyExA(root, key, 0, NULL, 0, KEY_WRITE, NULL, &handle, NULL) != ERROR_SUCCESS)
      return false;
   LONG result = ::RegSetValueExA(handle, name, 0, REG_SZ, (const BYTE*) value,
                                  (DWORD) strlen(value) + 1);
   ::RegCloseKey(handle);
   return result == ERROR_SUCCESS;
}
