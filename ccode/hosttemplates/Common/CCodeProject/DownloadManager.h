// DownloadManager: the application's single download manager. It owns the
// port to the development board, sends configuration streams, gives the chips
// their device IDs by load order and resets them.
#pragma once

class Port;

class DownloadManager
{
public:
   static DownloadManager* Instance();

   // Sends a stream as reconfiguration data (destination '1') or, with the
   // flag false, as a primary configuration (destination '0'), unverified.
   bool DownloadBits(const BYTE* data, int size, bool isReconfiguration = true);
   // Sends the primary header with each device ID of the load order, verified.
   bool InitializeChips(const BYTE* loadOrder, int count);
   // Sends the broadcast reset.
   bool ResetChips();

   bool ShowPortDlg();
   bool OpenPort();
   void ClosePort();
   bool IsPortOpen() const;
   // Port settings below HKEY_CURRENT_USER\Software\<key>; loading opens the port.
   bool LoadPortSettings(const char* key);
   bool SavePortSettings(const char* key);

   // With true the error texts are thrown (as const char*) instead of shown.
   void SetThrowErrors(bool throwErrors) { m_throwErrors = throwErrors; }

private:
   DownloadManager();
   ~DownloadManager();
   DownloadManager(const DownloadManager&);
   DownloadManager& operator=(const DownloadManager&);

   void ReportError(const char* text);

   Port* m_port;
   bool m_throwErrors;
};
