// chip1: the chip "chip1" of the circuit, with its CAMs as members.
#pragma once

#include "ChipRamHelper.h"
//[CamIncludes]

class chip1
{
public:
   chip1();
   ~chip1();

   // The chip's Address1 (its device ID once the chips are initialised).
   kv_Byte GetDeviceID() const;
   // Downloads the chip's primary configuration.
   bool ExecutePrimaryConfig();
   // Downloads the pending reconfiguration data, then clears it.
   bool ExecuteReconfig();
   // Downloads the chip's reset stream.
   bool ExecuteReset();
   // Makes a full reconfiguration (rebuilt from the primary configuration)
   // the chip's pending reconfiguration data; send it with ExecuteReconfig.
   bool AppendFullReconfig();

//[CamMembers]
private:
   void ReleaseFullReconfig();

   kv_Chip m_instance;
   BYTE* m_fullReconfig;    // the stream AppendFullReconfig put in place
   BYTE* m_savedData;       // the chip's own reconfiguration memory meanwhile
   short m_savedCapacity;
};
