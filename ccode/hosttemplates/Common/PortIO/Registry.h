// Registry: reading and writing text values of the registry.
#pragma once

#include <string>

namespace Registry
{
   bool ReadString(HKEY root, const char* key, const char* name, std::string& value);
   bool WriteString(HKEY root, const char* key, const char* name, const char* value);
}
