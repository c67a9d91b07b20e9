/*
 * Unpacks a primary configuration stream into a memory image and packs that image again as a
 * reconfiguration stream of three blocks. FillRamBanks has to run first, because
 * GetConfigurationData sends the image, device ID and control byte stored by it. The returned
 * pointer refers to the object's own buffer, so the bytes must be copied if they are to outlive
 * the helper.
 */
#include "stdafx.h"
#include "ChipRamHelper.h"

namespace
{
   const BYTE SynchByte = 0xD5;
   const BYTE ErrorByte = 0x2A;
}

ChipRamHelper::ChipRamHelper()
   : m_deviceID(0), m_control(0)
{
   memset(m_image, 0, sizeof(m_image));
   memset(m_output, 0, sizeof(m_output));
}

void ChipRamHelper::FillRamBanks(const BYTE* stream, int size)
{
   memset(m_image, 0, sizeof(m_image));
   int at = 0;
   while (at < size && stream[at] != SynchByte)
      ++at;
   at += 1 + 4; // the synch byte and the four JTAG bytes
   // Without a synch byte the position is already past the end, so this exit leaves the image all
   // zero.
   if (at + 2 > size)
      return;
   m_deviceID = stream[at++];
   m_control = stream[at++];

   while (at + 3 <= size)
   {
      const BYTE byteNumberByte = stream[at++];
      int bank = stream[at++];
      int count = stream[at++];
      // The count is a single byte, so 0 stands for 256; AppendBlock writes 256 as 0 in the same
      // way.
      if (count == 0)
         count = 256;
      int byteNumber = byteNumberByte & 0x1F;
      for (int i = 0; i < count && at < size; ++i, ++at)
      {
         // Bytes for banks past the image are dropped but still consumed, which keeps the position
         // right for the next block.
         if (bank < BankCount)
            m_image[bank][byteNumber] = stream[at];
         if (++byteNumber == BankSize)
         {
            byteNumber = 0;
            ++bank;
         }
      }
      at += 1; // the error byte
      if (byteNumberByte & 0x20)
         at += 1; // the second CRC byte
   }
}

int ChipRamHelper::AppendBlock(int at, BYTE byteNumber, BYTE bank, int firstBank, int count)
{
   m_output[at++] = byteNumber;
   m_output[at++] = bank;
   m_output[at++] = (BYTE) (count & 0xFF);
   // With firstBank 2, i = 40 reads bank 3, byte 8.
   for (int i = 0; i < count; ++i)
      m_output[at++] = m_image[firstBank + i / BankSize][i % BankSize];
   m_output[at++] = ErrorByte;
   return at;
}

const BYTE* ChipRamHelper::GetConfigurationData(int& size)
{
   int at = 0;
   m_output[at++] = SynchByte;
   m_output[at++] = m_deviceID;
   m_output[at++] = m_control;
   at = AppendBlock(at, 0xC0, 0x00, 0, 64);   // banks 0 and 1, from offset 3
   at = AppendBlock(at, 0xC0, 0x02, 2, 256);  // banks 2 to 9, from offset 71
   // Each block adds 4 bytes to its data, so the stream ends at 331 + 3 + 256 + 1 = 591, exactly
   // FullSize.
   at = AppendBlock(at, 0x80, 0x10, 16, 256); // banks 16 to 23, from offset 331
   size = at;
   return m_output;
}
