/*
 * Turns the application's requests into calls on the one Port it owns and reports failures of
 * downloads, chip set-up, reset and opening through ReportError. The single instance creates the
 * port and the chips' reconfiguration buffers when first used and frees them at program exit.
 * InitializeChips gives out the device IDs with which later streams address the chips.
 */
#include "stdafx.h"
#include "DownloadManager.h"
#include "Port.h"

#include <string>

DownloadManager* DownloadManager::Instance()
{
   // Built on the first call, and destroyed when the program ends.
   static DownloadManager manager;
   return &manager;
}

DownloadManager::DownloadManager()
   : m_port(new Port), m_throwErrors(false)
{
   // Make the reconfiguration buffer of every chip with C code.
//[InitializeReconfigData]
}

DownloadManager::~DownloadManager()
{
   // Free the reconfiguration buffers.
//[ShutdownReconfigData]
   delete m_port;
}

void DownloadManager::ReportError(const char* text)
{
   // The thrown pointer refers to the port's stored error text, so a handler should use or copy it
   // before the next port operation.
   if (m_throwErrors)
      throw text;
   ::MessageBoxA(NULL, text, "WizardTemplate", MB_OK | MB_ICONERROR);
}

bool DownloadManager::DownloadBits(const BYTE* data, int size, bool isReconfiguration)
{
   if (!m_port->Configure(data, size, isReconfiguration ? '1' : '0', false))
   {
      ReportError(m_port->GetLastError());
      return false;
   }
   return true;
}

bool DownloadManager::InitializeChips(const BYTE* loadOrder, int count)
{
   // Primary header with a dummy update block: synch, four JTAG bytes, device
   // ID, control byte, then byte number, bank, count, data and the error byte.
   BYTE header[12] = { 0xD5, 0xB7, 0x22, 0x00, 0x80, 0x00, 0x05, 0x80, 0x00, 0x01, 0x00, 0x2A };
   for (int i = 0; i < count; ++i)
   {
      // Only the device ID changes between sends: a load order of 5, 7 sends the header twice,
      // with 5 and then 7 in this byte.
      header[5] = loadOrder[i];
      // The first header goes out as a primary configuration and so gets Port's second attempt;
      // the later ones go straight to the active port as reconfiguration data.
      if (!m_port->Configure(header, sizeof(header), i == 0 ? '0' : '1', true))
      {
         ReportError(m_port->GetLastError());
         return false;
      }
   }
   return true;
}

bool DownloadManager::ResetChips()
{
   const BYTE reset[8] = { 0xD5, 0xFF, 0x48, 0x80, 0x00, 0x01, 0x00, 0x2A };
   if (!m_port->Configure(reset, sizeof(reset), '1', false))
   {
      ReportError(m_port->GetLastError());
      return false;
   }
   return true;
}

bool DownloadManager::ShowPortDlg()
{
   // False means either that the dialog was cancelled or that the chosen port did not open;
   // neither is passed to ReportError.
   return m_port->SelectPortDlg(true);
}

bool DownloadManager::OpenPort()
{
   if (!m_port->Open())
   {
      ReportError(m_port->GetLastError());
      return false;
   }
   return true;
}

void DownloadManager::ClosePort()
{
   m_port->Close();
}

bool DownloadManager::IsPortOpen() const
{
   return m_port->IsOpen();
}

bool DownloadManager::LoadPortSettings(const char* key)
{
   const std::string path = std::string("Software\\") + key;
   // Missing settings do not stop the loading, so the result below depends on opening the port
   // alone.
   m_port->ReadSettings(path.c_str());
   return m_port->Open();
}

bool DownloadManager::SavePortSettings(const char* key)
{
   const std::string path = std::string("Software\\") + key;
   return m_port->WriteSettings(path.c_str());
}
