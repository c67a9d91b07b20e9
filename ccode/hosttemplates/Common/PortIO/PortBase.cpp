/*
 * Keeps a port's named settings and last error text, and supplies the parts that serial and
 * parallel ports have in common. Derived ports fill the settings map with defaults, which
 * ReadSettings overwrites from the registry and WriteSettings stores. The optional board functions
 * fail here with an error text unless a port overrides them.
 */
#include "stdafx.h"
#include "PortBase.h"
#include "Registry.h"

PortBase::PortBase()
{
}

PortBase::~PortBase()
{
}

bool PortBase::Configure(const BYTE* data, int size, char destination, bool verify)
{
   // Folds WriteFailed and StatusFailed into false; callers that must tell them apart use
   // ConfigureData.
   return ConfigureData(data, size, destination, verify) == ConfigureOK;
}

bool PortBase::GetBoardVersion(std::string&)
{
   SetLastError("Reading board information is not supported by this port.");
   return false;
}

bool PortBase::ReadADC(int, char*, int)
{
   SetLastError("Reading ADC data is not supported by this port.");
   return false;
}

void PortBase::SetSetting(const std::string& name, const std::string& value)
{
   m_settings[name] = value;
}

std::string PortBase::GetSetting(const std::string& name) const
{
   PortSettings::const_iterator it = m_settings.find(name);
   // An unknown name gives an empty string and is not added to the map.
   return it == m_settings.end() ? std::string() : it->second;
}

bool PortBase::ReadSettings(const char* key)
{
   // Each port type has a subkey of its own, so serial and parallel values of the same name, such
   // as PORTNAME, do not collide.
   std::string section = std::string(key) + "\\" + GetPortType();
   for (PortSettings::iterator it = m_settings.begin(); it != m_settings.end(); ++it)
   {
      std::string value;
      // A value missing from the registry leaves the current one in place.
      if (Registry::ReadString(HKEY_CURRENT_USER, section.c_str(), it->first.c_str(), value))
         it->second = value;
   }
   return true;
}

bool PortBase::WriteSettings(const char* key) const
{
   std::string section = std::string(key) + "\\" + GetPortType();
   bool ok = true;
   for (PortSettings::const_iterator it = m_settings.begin(); it != m_settings.end(); ++it)
      ok = Registry::WriteString(HKEY_CURRENT_USER, section.c_str(), it->first.c_str(),
                                 it->second.c_str()) && ok;
   return ok;
}
