/*
 * Sends one chip's primary, reset and pending reconfiguration streams through the DownloadManager,
 * taking them from the generated C API by the chip's instance index. A full reconfiguration is
 * lent to that API: AppendFullReconfig swaps a heap buffer into the chip's reconfiguration record
 * and remembers the chip's own buffer, and ReleaseFullReconfig swaps it back. ExecuteReconfig
 * sends whichever buffer is in place and then undoes the swap.
 */
#include "stdafx.h"
#include "chip1.h"
#include "DownloadManager.h"

chip1::chip1()
   : m_fullReconfig(0), m_savedData(0), m_savedCapacity(0)
{
   m_instance = kv_chip1;
}

chip1::~chip1()
{
   // Gives the record its own buffer back if a full stream was appended but not sent.
   ReleaseFullReconfig();
}

kv_Byte chip1::GetDeviceID() const
{
   return kv_apiAddress1[m_instance];
}

bool chip1::ExecutePrimaryConfig()
{
   int count = 0;
   const kv_Byte* data = kv_GetPrimaryConfigData(m_instance, &count);
   if (data == 0 || count <= 0)
      return false;
   return DownloadManager::Instance()->DownloadBits(data, count, false);
}

bool chip1::ExecuteReconfig()
{
   kv_apiReconfigInfo* info = kv_apiReconfigData[m_instance];
   if (info == 0 || info == (kv_apiReconfigInfo*) kv_apiInvalid || info->data == 0)
      return false;
   int count = 0;
   const kv_Byte* data = kv_GetReconfigData(m_instance, &count);
   bool sent = true;
   // Nothing pending counts as success, so sent stays true and the cleanup below still runs.
   if (data != 0 && count > 0)
      sent = DownloadManager::Instance()->DownloadBits(data, count, true);
   // The release comes before the clear, so that the clear call finds the chip's own buffer in the
   // record. Both run even when the download failed, so the data is not kept for another try.
   ReleaseFullReconfig();
   kv_ClearReconfigData(m_instance);
   return sent;
}

bool chip1::ExecuteReset()
{
   int count = 0;
   const kv_Byte* data = kv_GetResetData(m_instance, &count);
   if (data == 0 || count <= 0)
      return false;
   return DownloadManager::Instance()->DownloadBits(data, count, true);
}

bool chip1::AppendFullReconfig()
{
   kv_apiReconfigInfo* info = kv_apiReconfigData[m_instance];
   if (info == 0 || info == (kv_apiReconfigInfo*) kv_apiInvalid || info->data == 0)
      return false;
   int count = 0;
   const kv_Byte* primary = kv_GetPrimaryConfigData(m_instance, &count);
   if (primary == 0 || count <= 0)
      return false;

   // The helper is local and owns the stream it returns, hence the copy below.
   ChipRamHelper helper;
   helper.FillRamBanks(primary, count);
   int size = 0;
   const BYTE* full = helper.GetConfigurationData(size);

   // The full stream goes into memory of its own (from the heap, so that the
   // generated code may grow it); the chip's own memory comes back with the
   // next ExecuteReconfig.
   BYTE* data = (BYTE*) malloc((size_t) size);
   if (data == 0)
      return false;
   memcpy(data, full, (size_t) size);
   // Undoes an earlier full stream first; otherwise a second call would save that heap buffer as
   // the chip's own. It runs after malloc, so a failed allocation leaves the record untouched.
   ReleaseFullReconfig();
   m_savedData = info->data;
   m_savedCapacity = info->capacity;
   m_fullReconfig = data;
   info->data = data;
   info->capacity = (short) size;
   info->length = (short) size;
   info->lastUpdateIndex = ChipRamHelper::LastUpdateIndex;
   return true;
}

void chip1::ReleaseFullReconfig()
{
   // A null m_fullReconfig means no swap is in force, which makes repeated calls harmless.
   if (m_fullReconfig == 0)
      return;
   kv_apiReconfigInfo* info = kv_apiReconfigData[m_instance];
   free(info->data); // the full stream, perhaps grown since
   info->data = m_savedData;
   info->capacity = m_savedCapacity;
   m_fullReconfig = 0;
   m_savedData = 0;
}
