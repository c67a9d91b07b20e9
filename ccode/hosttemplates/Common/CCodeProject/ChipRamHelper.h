// ChipRamHelper: rebuilds a chip's configuration memory image (24 banks of 32
// bytes) from its primary configuration stream and turns it into a full
// reconfiguration stream of 591 bytes: synch, device ID, control byte, then
// the blocks C0 00 40 (banks 0 and 1), C0 02 00 (banks 2 to 9) and 80 10 00
// (banks 16 to 23), each followed by the error byte 2A.
#pragma once

class ChipRamHelper
{
public:
   enum { BankCount = 24, BankSize = 32, FullSize = 591, LastUpdateIndex = 331 };

   ChipRamHelper();

   // Reads a primary configuration stream into the image.
   void FillRamBanks(const BYTE* stream, int size);
   // The full reconfiguration stream (FullSize bytes) of the image.
   const BYTE* GetConfigurationData(int& size);

private:
   int AppendBlock(int at, BYTE byteNumber, BYTE bank, int firstBank, int count);

   BYTE m_image[BankCount][BankSize];
   BYTE m_deviceID;
   BYTE m_control;
   BYTE m_output[FullSize];
};
