/**********************************************************************
 *                                                                    *
 *              KorvaneDesigner2 C code library template              *
 *                                                                    *
 *  The host-side functions that the generated API files carry. Each  *
 *  function stands between BEGINFUNCTION and ENDFUNCTION markers      *
 *  inside its group; its markers say when it is written, what it is  *
 *  called with and which tables it needs. The generator rewrites the *
 *  DataType, EnumType, enumeration member, ApiData and ApiCall       *
 *  tokens into the names of one generation.                          *
 *                                                                    *
 *  Streams: a header of three bytes (synch byte, Address1, control)  *
 *  followed by blocks of: byte number OR 0x80 (OR 0x40 when another  *
 *  block follows, OR 0x20 when the block carries a CRC), bank, count *
 *  (256 written as 0), the data bytes, and the complement of the     *
 *  synch byte or two CRC bytes, high byte first.                     *
 *                                                                    *
 *  Functions that add to a reconfiguration stream return 1 when the  *
 *  update went in, and 0 when the stream could not take it (no room  *
 *  left, memory exhausted, a stream not initialized); the stream is  *
 *  then unchanged.                                                   *
 *                                                                    *
 **********************************************************************/


/**********************************************************************
 *                       Primary Configuration                        *
 **********************************************************************/
//BEGINGROUP <Primary Configuration>

//BEGINFUNCTION
//ApiOutputCondition[PrimaryConfigEnabled]
/* Retrieves the primary configuration data for the chip. The returned data begins with the synch byte and ends with the last error byte. There are no pad bytes included. The number of bytes in the configuration data is set in count. A chip whose primary configuration is not generated gives NULL and a count of 0. */
const DataType::Byte* GetPrimaryConfigData(DataType::Chip chip, int* count)
{
   if (ApiData::apiPrimaryConfigData[chip].data == (const DataType::Byte*) ApiData::apiInvalid)
   {
      *count = 0;
      return NULL;
   }

   /* Set how long it is */
   *count = ApiData::apiPrimaryConfigData[chip].length;

   /* Return the pointer to the configuration data */
   return ApiData::apiPrimaryConfigData[chip].data;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[PrimaryConfigEnabled]
/* Retrieves a soft reset stream for the chip: the synch byte, the chip's Address1 and a control byte that resets a chip of either family. The number of bytes is set in count. Each call overwrites the data returned by the previous call. */
const DataType::Byte* GetResetData(DataType::Chip chip, int* count)
{
   static DataType::Byte resetData[3];

   resetData[0] = 0xD5;
   resetData[1] = ApiData::apiAddress1[chip];
   resetData[2] = 0x6F;
   *count = 3;
   return resetData;
}
//ENDFUNCTION

//ENDGROUP


/**********************************************************************
 *                          Power Management                          *
 **********************************************************************/
//BEGINGROUP <Power Management>

//BEGINFUNCTION
//ApiOutputCondition[PrimaryConfigEnabled]
/* Retrieves the stream that puts a chip of the first family to sleep (powerDown set: all analog circuits off but the crystal oscillator) or wakes it up again. The number of bytes is set in count. Each call overwrites the data returned by the previous call. */
const DataType::Byte* GetZephanSleepData(DataType::Chip chip, int* count, DataType::Bool powerDown)
{
   static DataType::Byte sleepData[8];

   sleepData[0] = 0xD5;
   sleepData[1] = ApiData::apiAddress1[chip];
   sleepData[2] = ZephanControlByte::EndExecute;
   sleepData[3] = 0x80 | 14;
   sleepData[4] = 1;
   sleepData[5] = 1;
   sleepData[6] = powerDown ? 0x00 : 0x01;
   sleepData[7] = 0x2A;
   *count = 8;
   return sleepData;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[PrimaryConfigEnabled]
/* Retrieves the stream that puts a chip of the second family to sleep (powerDown set) or wakes it up, with the voltage reference (VMR) and the watchdog on or off. The number of bytes is set in count. Each call overwrites the data returned by the previous call. */
const DataType::Byte* GetNimbSleepData(DataType::Chip chip, int* count, DataType::Bool powerDown, DataType::Bool VMR, DataType::Bool watchDog)
{
   static DataType::Byte sleepData[8];
   DataType::Byte value = 0x80;

   if (!powerDown)
      value |= 0x01;
   if (VMR)
      value |= 0x70;
   if (watchDog)
      value |= 0x02;
   sleepData[0] = 0xD5;
   sleepData[1] = ApiData::apiAddress1[chip];
   sleepData[2] = NimbControlByte::EndExecute;
   sleepData[3] = 0x80 | 17;
   sleepData[4] = 0;
   sleepData[5] = 1;
   sleepData[6] = value;
   sleepData[7] = 0x2A;
   *count = 8;
   return sleepData;
}
//ENDFUNCTION

//ENDGROUP


/**********************************************************************
 *                          Reconfiguration                           *
 **********************************************************************/
//BEGINGROUP <Reconfiguration>

//BEGINFUNCTION
//ApiOutputCondition[ReconfigEnabled]
/* Prepares the reconfiguration stream of a chip of the first family: takes its memory and starts an empty stream. Returns 0 when the chip has no reconfiguration data or its memory cannot be had. */
DataType::Bool InitializeZephanReconfigData(DataType::Chip chip)
{
   ApiData::apiReconfigInfo* pInfo = ApiData::apiReconfigData[chip];

   if (pInfo == (ApiData::apiReconfigInfo*) ApiData::apiInvalid)
      return 0;
//ApiBeginCondition[AutoGrowEnabled]
   pInfo->data = (DataType::Byte*) calloc((size_t) pInfo->capacity, 1);
   if (pInfo->data == NULL)
      return 0;
//ApiEndCondition
//ApiBeginCondition[!AutoGrowEnabled]
   pInfo->data = ApiData::apiReconfigBuffer[chip];
//ApiEndCondition
   ApiCall::ClearZephanReconfigData(chip);
//ApiBeginCondition[ClockFunctionsEnabled]
   ApiCall::ClockUpdatesFinished(chip);
//ApiEndCondition
   return 1;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ReconfigEnabled]
/* Prepares the reconfiguration stream of a chip of the second family: takes its memory and starts an empty stream. (A chip of the second family updates its clocks through the control byte of a stream, so nothing is switched off here.) Returns 0 when the chip has no reconfiguration data or its memory cannot be had. */
DataType::Bool InitializeNimbReconfigData(DataType::Chip chip)
{
   ApiData::apiReconfigInfo* pInfo = ApiData::apiReconfigData[chip];

   if (pInfo == (ApiData::apiReconfigInfo*) ApiData::apiInvalid)
      return 0;
//ApiBeginCondition[AutoGrowEnabled]
   pInfo->data = (DataType::Byte*) calloc((size_t) pInfo->capacity, 1);
   if (pInfo->data == NULL)
      return 0;
//ApiEndCondition
//ApiBeginCondition[!AutoGrowEnabled]
   pInfo->data = ApiData::apiReconfigBuffer[chip];
//ApiEndCondition
   ApiCall::ClearNimbReconfigData(chip);
   return 1;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ReconfigEnabled]
/* Empties the reconfiguration stream of a chip of the first family: only the header (synch byte, Address1, the EndExecute control byte) stays. Frees nothing. CRCEnabled must be set again after every clear for the stream to carry CRCs. */
void ClearZephanReconfigData(DataType::Chip chip)
{
   ApiData::apiReconfigInfo* pInfo = ApiData::apiReconfigData[chip];

   pInfo->length = 3;
   pInfo->lastUpdateIndex = 0;
   pInfo->flags = ApiReconfigState::Initialized;
   pInfo->data[0] = ApiData::apiSynchByte;
   pInfo->data[1] = ApiData::apiAddress1[chip];
   pInfo->data[2] = ZephanControlByte::EndExecute;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ReconfigEnabled]
/* Empties the reconfiguration stream of a chip of the second family: only the header (synch byte, Address1, the EndExecute control byte) stays. Frees nothing. CRCEnabled must be set again after every clear for the stream to carry CRCs. */
void ClearNimbReconfigData(DataType::Chip chip)
{
   ApiData::apiReconfigInfo* pInfo = ApiData::apiReconfigData[chip];

   pInfo->length = 3;
   pInfo->lastUpdateIndex = 0;
   pInfo->flags = ApiReconfigState::Initialized;
   pInfo->data[0] = ApiData::apiSynchByte;
   pInfo->data[1] = ApiData::apiAddress1[chip];
   pInfo->data[2] = NimbControlByte::EndExecute;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ReconfigEnabled]
/* Ends the use of the reconfiguration stream of a chip of the first family and gives its memory back. */
void ShutdownZephanReconfigData(DataType::Chip chip)
{
   ApiData::apiReconfigInfo* pInfo = ApiData::apiReconfigData[chip];

//ApiBeginCondition[AutoGrowEnabled]
   free(pInfo->data);
//ApiEndCondition
   pInfo->data = NULL;
   pInfo->length = 0;
   pInfo->flags = (EnumType::ApiReconfigState) 0;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ReconfigEnabled]
/* Ends the use of the reconfiguration stream of a chip of the second family and gives its memory back. */
void ShutdownNimbReconfigData(DataType::Chip chip)
{
   ApiData::apiReconfigInfo* pInfo = ApiData::apiReconfigData[chip];

//ApiBeginCondition[AutoGrowEnabled]
   free(pInfo->data);
//ApiEndCondition
   pInfo->data = NULL;
   pInfo->length = 0;
   pInfo->flags = (EnumType::ApiReconfigState) 0;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ReconfigEnabled]
/* Retrieves the reconfiguration stream of a chip of the first family. The number of bytes is set in count; it is 0 while the stream holds no update. */
const DataType::Byte* GetZephanReconfigData(DataType::Chip chip, int* count)
{
   ApiData::apiReconfigInfo* pInfo = ApiData::apiReconfigData[chip];

   *count = pInfo->length > 3 ? pInfo->length : 0;
   return pInfo->data;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ReconfigEnabled]
/* Retrieves the reconfiguration stream of a chip of the second family. The number of bytes is set in count; it is 0 while the stream holds no update. */
const DataType::Byte* GetNimbReconfigData(DataType::Chip chip, int* count)
{
   ApiData::apiReconfigInfo* pInfo = ApiData::apiReconfigData[chip];

   *count = pInfo->length > 3 ? pInfo->length : 0;
   return pInfo->data;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ReconfigEnabled]
/* Sets the control byte of the reconfiguration stream of a chip of the first family. */
void SetZephanReconfigControlFlags(DataType::Chip chip, EnumType::ZephanControlByte flags)
{
   ApiData::apiReconfigData[chip]->data[2] = (DataType::Byte) flags;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ReconfigEnabled]
/* Sets the control byte of the reconfiguration stream of a chip of the second family. */
void SetNimbReconfigControlFlags(DataType::Chip chip, EnumType::NimbControlByte flags)
{
   ApiData::apiReconfigData[chip]->data[2] = (DataType::Byte) flags;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ReconfigEnabled]
/* Retrieves the control byte of the reconfiguration stream of a chip of the first family. */
EnumType::ZephanControlByte GetZephanReconfigControlFlags(DataType::Chip chip)
{
   return (EnumType::ZephanControlByte) ApiData::apiReconfigData[chip]->data[2];
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ReconfigEnabled]
/* Retrieves the control byte of the reconfiguration stream of a chip of the second family. */
EnumType::NimbControlByte GetNimbReconfigControlFlags(DataType::Chip chip)
{
   return (EnumType::NimbControlByte) ApiData::apiReconfigData[chip]->data[2];
}
//ENDFUNCTION

//ENDGROUP


/**********************************************************************
 *                          Clock Functions                           *
 **********************************************************************/
//BEGINGROUP <Clock Functions>

//BEGINFUNCTION
//ApiOutputCondition[ClockFunctionsEnabled]
/* Retrieves the current value of a clock divisor of a chip of the first family. */
short GetClockDivisor(DataType::Chip chip, EnumType::ClockDivisor divisor)
{
   return ApiData::apiClockDivisorData[chip][divisor];
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ClockFunctionsEnabled]
/* Retrieves the current value of a clock divisor of a chip of the second family. */
short GetNimbClockDivisor(DataType::Chip chip, EnumType::NimbClockDivisor divisor)
{
   return ApiData::apiClockDivisorData[chip][divisor];
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ClockFunctionsEnabled]
/* Retrieves the master clock frequency of the chip in Hz. */
DataType::Frequency GetMasterClock(DataType::Chip chip)
{
   return ApiData::apiMasterClockData[chip];
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ClockFunctionsEnabled]
/* Changes a clock divisor of a chip of the first family: the new value goes into the reconfiguration stream, with the update of the clocks switched on. A value equal to the current one adds nothing. Call ClockUpdatesFinished after the stream was sent, unless the next stream also changes clocks. */
DataType::Bool SetClockDivisor(DataType::Chip chip, EnumType::ClockDivisor divisor, short value)
{
   short* pDivisors = ApiData::apiClockDivisorData[chip];
   DataType::Byte code;

   if (pDivisors[divisor] == value)
      return 1;
   if (!ApiCall::SetUpdateClocks(chip, 1))
      return 0;
   code = (value == 1) ? 0 : (DataType::Byte) (value / 2);
   if (!ApiCall::BuildReconfigDataBlock(chip, 0, (DataType::Byte) (divisor + 12), &code, 1))
      return 0;
   pDivisors[divisor] = value;
   return 1;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ClockFunctionsEnabled]
/* Changes a clock divisor of a chip of the second family: the new value goes into the reconfiguration stream, whose control byte asks the chip to update its clocks. A value equal to the current one adds nothing. */
DataType::Bool SetNimbClockDivisor(DataType::Chip chip, EnumType::NimbClockDivisor divisor, short value)
{
   short* pDivisors = ApiData::apiClockDivisorData[chip];
   DataType::Byte code;

   if (pDivisors[divisor] == value)
      return 1;
   code = (value == 1) ? 0 : (DataType::Byte) (value / 2);
   if (!ApiCall::BuildReconfigDataBlock(chip, 0, (DataType::Byte) divisor, &code, 1))
      return 0;
   ApiData::apiReconfigData[chip]->data[2] |= NimbControlByte::UpdateClocks;
   pDivisors[divisor] = value;
   return 1;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ClockFunctionsEnabled]
/* Raises a clock divisor of a chip of the first family to its next value: 2 after 1, else 2 more, at most 510. */
DataType::Bool IncrementClockDivisor(DataType::Chip chip, EnumType::ClockDivisor divisor)
{
   short value = ApiData::apiClockDivisorData[chip][divisor];

   value = (value == 1) ? 2 : (short) (value + 2);
   if (value > 510)
      value = 510;
   return ApiCall::SetClockDivisor(chip, divisor, value);
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ClockFunctionsEnabled]
/* Raises a clock divisor of a chip of the second family to its next value: 2 after 1, else 2 more, at most 510. */
DataType::Bool IncrementNimbClockDivisor(DataType::Chip chip, EnumType::NimbClockDivisor divisor)
{
   short value = ApiData::apiClockDivisorData[chip][divisor];

   value = (value == 1) ? 2 : (short) (value + 2);
   if (value > 510)
      value = 510;
   return ApiCall::SetNimbClockDivisor(chip, divisor, value);
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ClockFunctionsEnabled]
/* Lowers a clock divisor of a chip of the first family to its previous value: 2 less, at least 1. */
DataType::Bool DecrementClockDivisor(DataType::Chip chip, EnumType::ClockDivisor divisor)
{
   short value = ApiData::apiClockDivisorData[chip][divisor];

   value = (value == 1) ? 1 : (short) (value - 2);
   if (value < 1)
      value = 1;
   return ApiCall::SetClockDivisor(chip, divisor, value);
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ClockFunctionsEnabled]
/* Lowers a clock divisor of a chip of the second family to its previous value: 2 less, at least 1. */
DataType::Bool DecrementNimbClockDivisor(DataType::Chip chip, EnumType::NimbClockDivisor divisor)
{
   short value = ApiData::apiClockDivisorData[chip][divisor];

   value = (value == 1) ? 1 : (short) (value - 2);
   if (value < 1)
      value = 1;
   return ApiCall::SetNimbClockDivisor(chip, divisor, value);
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ClockFunctionsEnabled]
/* For chips of the first family: switches the update of the clocks off again. Call it after a stream with clock updates was sent, unless the next stream also changes clocks. */
DataType::Bool ClockUpdatesFinished(DataType::Chip chip)
{
   return ApiCall::SetUpdateClocks(chip, 0);
}
//ENDFUNCTION

//ENDGROUP


/**********************************************************************
 *                           CAM Functions                            *
 **********************************************************************/
//BEGINGROUP <CAM Functions>

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
//ApiDependency[CoreClockAPI]
/* Retrieves the frequency in Hz of a clock of a CAM on a chip of the first family: the master clock divided by the prescaler and by the divisor of the chip clock that feeds the CAM clock. A CAM clock fed by no chip clock gives 0. */
DataType::Frequency GetClockFrequency(DataType::CAM cam, EnumType::CAMClock camClock)
{
   DataType::Chip chip = ApiData::apiChipFromCAM[cam];
   short* pDivisors = ApiData::apiClockDivisorData[chip];
   EnumType::ClockDivisor chipClock = ApiData::apiCAMClockToChipClock[cam][camClock];
   DataType::Frequency divisor;

   if ((int) chipClock < (int) ClockDivisor::Chop2 || (int) chipClock > (int) ClockDivisor::PreScale)
      return 0;
   divisor = (DataType::Frequency) pDivisors[ClockDivisor::PreScale] * pDivisors[chipClock];
   if (divisor <= 0)
      return 0;
   return ApiData::apiMasterClockData[chip] / divisor;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
//ApiDependency[CoreClockAPI]
/* Retrieves the frequency in Hz of a clock of a CAM on a chip of the second family: the master clock divided by the divisor of the system clock that feeds the chip clock (system clock 1 or 2, as the chip's flags say) and by the divisor of that chip clock. A CAM clock fed by no chip clock gives 0. */
// Note: the prescaler in use, ClockDivisor::PreScale, is not yet taken into account.
DataType::Frequency GetNimbClockFrequency(DataType::CAM cam, EnumType::CAMClock camClock)
{
   /* The flag bit of each chip clock, by divisor ID: set when system clock 1 feeds it. */
   static const DataType::Byte sys1Flags[8] = { 0x02, 0x02, 0x08, 0x08, 0x10, 0x20, 0x40, 0x80 };
   DataType::Chip chip = ApiData::apiChipFromCAM[cam];
   short* pDivisors = ApiData::apiClockDivisorData[chip];
   EnumType::NimbClockDivisor chipClock = ApiData::apiCAMClockToNimbChipClock[cam][camClock];
   DataType::Frequency divisor;
   short scale;

   if ((int) chipClock < (int) NimbClockDivisor::Clock5Delay || (int) chipClock > (int) NimbClockDivisor::Clock0)
      return 0;
   if (pDivisors[NimbClockDivisor::ClockSys1Sys2Flag] & sys1Flags[chipClock])
      scale = pDivisors[NimbClockDivisor::ClockSys1];
   else
      scale = pDivisors[NimbClockDivisor::ClockSys2];
   divisor = (DataType::Frequency) scale * pDivisors[chipClock];
   if (divisor <= 0)
      return 0;
   return ApiData::apiMasterClockData[chip] / divisor;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
/* Sets a capacitor of the CAM to a new value. Returns 0, and leaves the stream unchanged, also when the routed CAM has no such capacitor (its component is invalid). */
DataType::Bool SetCapValue(DataType::CAM cam, DataType::Component capID, DataType::Byte value)
{
   const ApiData::apiCapacitor* pCap;

   if (ApiData::apiCAMComponentData[cam] == (void**) ApiData::apiInvalid ||
       ApiData::apiCAMComponentData[cam][capID] == (void*) ApiData::apiInvalid)
      return 0;
   pCap = (const ApiData::apiCapacitor*) ApiData::apiCAMComponentData[cam][capID];
   return ApiCall::BuildReconfigDataBlock(ApiData::apiChipFromCAM[cam], pCap->bank, pCap->byteNum, &value, 1);
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
/* Sets the bits of the mask of a comparator of the CAM on a chip of the first family to the given values; the other bits keep their state. Returns 0, and leaves the stream unchanged, also when the routed CAM has no such comparator (its component is invalid). */
DataType::Bool SetComparator(DataType::CAM cam, DataType::Component compID, EnumType::ComparatorMask compMask, EnumType::Comparator values)
{
   ApiData::apiComparator* pComp;
   long value;
   DataType::Byte bytes[2];

   if (ApiData::apiCAMComponentData[cam] == (void**) ApiData::apiInvalid ||
       ApiData::apiCAMComponentData[cam][compID] == (void*) ApiData::apiInvalid)
      return 0;
   pComp = (ApiData::apiComparator*) ApiData::apiCAMComponentData[cam][compID];
   value = ((long) pComp->currentValue & ~(long) compMask) | (long) values;
   bytes[0] = (DataType::Byte) (value & 0xFF);
   bytes[1] = (DataType::Byte) ((value >> 8) & 0xFF);
   if (!ApiCall::BuildReconfigDataBlock(ApiData::apiChipFromCAM[cam], pComp->bank, pComp->byteNum, bytes, 2))
      return 0;
   pComp->currentValue = value;
   return 1;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
/* Sets the bits of the mask of a comparator of the CAM on a chip of the second family to the given values; the other bits keep their state. Returns 0, and leaves the stream unchanged, also when the routed CAM has no such comparator (its component is invalid). */
DataType::Bool SetNimbComparator(DataType::CAM cam, DataType::Component compID, EnumType::ComparatorMask compMask, EnumType::Comparator values)
{
   ApiData::apiComparator* pComp;
   long value;
   DataType::Byte bytes[3];

   if (ApiData::apiCAMComponentData[cam] == (void**) ApiData::apiInvalid ||
       ApiData::apiCAMComponentData[cam][compID] == (void*) ApiData::apiInvalid)
      return 0;
   pComp = (ApiData::apiComparator*) ApiData::apiCAMComponentData[cam][compID];
   value = ((long) pComp->currentValue & ~(long) compMask) | (long) values;
   bytes[0] = (DataType::Byte) (value & 0xFF);
   bytes[1] = (DataType::Byte) ((value >> 8) & 0xFF);
   bytes[2] = (DataType::Byte) ((value >> 16) & 0xFF);
   if (!ApiCall::BuildReconfigDataBlock(ApiData::apiChipFromCAM[cam], pComp->bank, pComp->byteNum, bytes, 3))
      return 0;
   pComp->currentValue = value;
   return 1;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
/* Sets a switch of the CAM to a new state. A state that needs a clock changes nothing on a switch without a clock selection. When the state puts the primary connection on the other channel, the switch's channels are swapped first. Returns 0, and leaves the stream unchanged, also when the routed CAM has no such switch (its component is invalid). */
DataType::Bool SetSwitchState(DataType::CAM cam, DataType::Component switchID, EnumType::SwitchState switchState)
{
   ApiData::apiSwitch* pSwitch;
   short data;
   int state = (int) switchState;
   DataType::Byte bytes[2];

   if (ApiData::apiCAMComponentData[cam] == (void**) ApiData::apiInvalid ||
       ApiData::apiCAMComponentData[cam][switchID] == (void*) ApiData::apiInvalid)
      return 0;
   pSwitch = (ApiData::apiSwitch*) ApiData::apiCAMComponentData[cam][switchID];
   data = pSwitch->switchData;
   if (!(state & SwitchStateMask::NoClock) && !(data & SwitchDataMask::ClockSelect))
      return 1;
   bytes[0] = (state & SwitchStateMask::NoClock) ? 0 : (DataType::Byte) (data & SwitchDataMask::ClockSelect);
   bytes[0] |= (DataType::Byte) (state & SwitchStateMask::Selector);
   if (((state & SwitchStateMask::PrimaryOnChan1) >> 7) != (data & SwitchDataMask::PrimaryOnChan1))
   {
      pSwitch->SwapChannels(&data);
      data = (short) (data ^ SwitchDataMask::PrimaryOnChan1);
      pSwitch->switchData = data;
   }
   bytes[1] = (DataType::Byte) ((data >> 8) & 0xFF);
   bytes[0] |= (DataType::Byte) (data & 0xC0);
   return ApiCall::BuildReconfigDataBlock(ApiData::apiChipFromCAM[cam], pSwitch->bank, pSwitch->byteNum, bytes, (data & SwitchDataMask::IsFeeback) ? 1 : 2);
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
/* Sets any byte of the configuration memory of the CAM's chip. */
DataType::Bool SetRamByte(DataType::CAM cam, DataType::Byte bank, DataType::Byte byteNum, DataType::Byte data)
{
   return ApiCall::BuildReconfigDataBlock(ApiData::apiChipFromCAM[cam], bank, byteNum, &data, 1);
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
//ApiDependency[CabFromCAM]
/* Sets a byte of the CAB that holds the CAM: of its lower bank or of the bank above it. */
DataType::Bool SetCabByte(DataType::CAM cam, EnumType::CabBankType bankType, DataType::Byte byteNum, DataType::Byte data)
{
   DataType::Byte bank = ApiData::apiCabFromCAM[cam];

   if (bankType == CabBankType::Upper)
      bank = (DataType::Byte) (bank + 1);
   return ApiCall::BuildReconfigDataBlock(ApiData::apiChipFromCAM[cam], bank, byteNum, &data, 1);
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
//ApiDependency[CabFromCAM]
//ApiDependency[CabClockSelect]
//ApiDependency[CoreClockAPI]
/* Feeds clock 1, 2 or 3 of the CAB that holds the CAM, on a chip of the first family, from another chip clock (Clock0 to Clock3). The CAM clocks that ran from the chip clock replaced then run from the new one. Other CAB clocks are ignored. */
DataType::Bool SetCabChipClock(DataType::CAM cam, int cabClock, EnumType::ClockDivisor chipClock)
{
   DataType::Chip chip = ApiData::apiChipFromCAM[cam];
   int cabIndex = ApiData::apiCabFromCAM[cam] / 2 - 1;
   DataType::Byte select = 0;
   DataType::Byte stored, value, previous;
   EnumType::ClockDivisor previousClock;
   EnumType::ClockDivisor* pCamClocks;
   int i;

   if (cabClock < 1 || cabClock > 3 || cabIndex < 0 || cabIndex > 3)
      return 1;
   if ((int) chipClock >= (int) ClockDivisor::Clock3 && (int) chipClock <= (int) ClockDivisor::Clock0)
      select = (DataType::Byte) (0x08 >> ((int) chipClock - (int) ClockDivisor::Clock3));
   if (cabClock == 3)
   {
      value = (DataType::Byte) ((select << 4) | 0x0A);
      return ApiCall::BuildReconfigDataBlock(chip, (DataType::Byte) (ApiData::apiCabFromCAM[cam] + 1), 30, &value, 1);
   }
   stored = ApiData::apiCabClockSelect[chip][cabIndex];
   if (cabClock == 1)
   {
      previous = (DataType::Byte) (stored >> 4);
      value = (DataType::Byte) ((stored & 0x0F) | (select << 4));
   }
   else
   {
      previous = (DataType::Byte) (stored & 0x0F);
      value = (DataType::Byte) ((stored & 0xF0) | select);
   }
   if (!ApiCall::BuildReconfigDataBlock(chip, (DataType::Byte) (ApiData::apiCabFromCAM[cam] + 1), 31, &value, 1))
      return 0;
   ApiData::apiCabClockSelect[chip][cabIndex] = value;
   switch (previous)
   {
   case 0x08: previousClock = ClockDivisor::Clock3; break;
   case 0x04: previousClock = ClockDivisor::Clock2; break;
   case 0x02: previousClock = ClockDivisor::Clock1; break;
   case 0x01: previousClock = ClockDivisor::Clock0; break;
   default: return 1;
   }
   pCamClocks = (EnumType::ClockDivisor*) ApiData::apiCAMClockToChipClock[cam];
   for (i = 0; i < 4; ++i)
      if (pCamClocks[i] == previousClock)
         pCamClocks[i] = chipClock;
   return 1;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
//ApiDependency[CabFromCAM]
//ApiDependency[CabClockSelect]
//ApiDependency[CoreClockAPI]
/* Feeds clock 1, 2 or 3 of the CAB that holds the CAM, on a chip of the second family, from another chip clock (Clock0 to Clock5). The CAM clocks that ran from the chip clock replaced then run from the new one. Other CAB clocks are ignored. */
DataType::Bool SetNimbCabChipClock(DataType::CAM cam, int cabClock, EnumType::NimbClockDivisor chipClock)
{
   DataType::Chip chip = ApiData::apiChipFromCAM[cam];
   int cabIndex = (ApiData::apiCabFromCAM[cam] - 1) / 2 - 1;
   DataType::Byte code, stored, value, previous;
   EnumType::NimbClockDivisor previousClock;
   EnumType::NimbClockDivisor* pCamClocks;
   int i;

   if (cabClock < 1 || cabClock > 3 || cabIndex < 0 || cabIndex > 3)
      return 1;
   switch (chipClock)
   {
   case NimbClockDivisor::Clock0: code = 0x0C; break;
   case NimbClockDivisor::Clock1: code = 0x0D; break;
   case NimbClockDivisor::Clock2: code = 0x0E; break;
   case NimbClockDivisor::Clock3: code = 0x0F; break;
   case NimbClockDivisor::Clock4: code = 0x0A; break;
   case NimbClockDivisor::Clock5: code = 0x0B; break;
   default: code = 0; break;
   }
   if (cabClock == 3)
      return ApiCall::BuildReconfigDataBlock(chip, (DataType::Byte) (ApiData::apiCabFromCAM[cam] + 1), 1, &code, 1);
   stored = ApiData::apiCabClockSelect[chip][cabIndex];
   if (cabClock == 1)
   {
      previous = (DataType::Byte) (stored & 0x0F);
      value = (DataType::Byte) ((stored & 0xF0) | code);
   }
   else
   {
      previous = (DataType::Byte) (stored >> 4);
      value = (DataType::Byte) ((stored & 0x0F) | (code << 4));
   }
   if (!ApiCall::BuildReconfigDataBlock(chip, (DataType::Byte) (ApiData::apiCabFromCAM[cam] + 1), 0, &value, 1))
      return 0;
   ApiData::apiCabClockSelect[chip][cabIndex] = value;
   switch (previous)
   {
   case 0x0C: previousClock = NimbClockDivisor::Clock0; break;
   case 0x0D: previousClock = NimbClockDivisor::Clock1; break;
   case 0x0E: previousClock = NimbClockDivisor::Clock2; break;
   case 0x0F: previousClock = NimbClockDivisor::Clock3; break;
   case 0x0A: previousClock = NimbClockDivisor::Clock4; break;
   case 0x0B: previousClock = NimbClockDivisor::Clock5; break;
   default: return 1;
   }
   pCamClocks = (EnumType::NimbClockDivisor*) ApiData::apiCAMClockToNimbChipClock[cam];
   for (i = 0; i < 4; ++i)
      if (pCamClocks[i] == previousClock)
         pCamClocks[i] = chipClock;
   return 1;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
//ApiDependency[IOMuxPadAPI]
/* Selects the input pad (InputA to InputD) of the input multiplexer of the CAM's chip; any other value sends the current selection again. */
DataType::Bool SetActiveIOMuxPad(DataType::CAM cam, EnumType::IOMuxPad muxPad)
{
   DataType::Chip chip = ApiData::apiChipFromCAM[cam];
   DataType::Byte value = (DataType::Byte) ApiData::apiActiveIOMuxPad[chip];

   switch (muxPad)
   {
   case IOMuxPad::InputA:
   case IOMuxPad::InputB:
   case IOMuxPad::InputC:
   case IOMuxPad::InputD:
      value = (DataType::Byte) (muxPad | (value & 0x10));
      break;
   default:
      break;
   }
   return ApiCall::BuildReconfigDataBlock(chip, 1, 19, &value, 1);
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
/* Sets the corner frequency code (0 to 63) of the filter of an IO cell of the CAM. Returns 0, and leaves the stream unchanged, also when the routed CAM has no such IO cell (its component is invalid). */
DataType::Bool SetIOFilterFrequency(DataType::CAM cam, DataType::Component iocellID, DataType::Byte frequency)
{
   ApiData::apiIOCell* pCell;
   DataType::Byte value;

   if (ApiData::apiCAMComponentData[cam] == (void**) ApiData::apiInvalid ||
       ApiData::apiCAMComponentData[cam][iocellID] == (void*) ApiData::apiInvalid)
      return 0;
   pCell = (ApiData::apiIOCell*) ApiData::apiCAMComponentData[cam][iocellID];
   value = (DataType::Byte) ((pCell->value1 & 0xC0) | (frequency & 0x3F));
   if (!ApiCall::BuildReconfigDataBlock(ApiData::apiChipFromCAM[cam], 1, pCell->baseAddress, &value, 1))
      return 0;
   pCell->value1 = value;
   return 1;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
/* Sets the gain code (0 to 7) of an input cell of the CAM. Returns 0, and leaves the stream unchanged, also when the routed CAM has no such input cell (its component is invalid). */
DataType::Bool SetInputGain(DataType::CAM cam, DataType::Component iocellID, DataType::Byte gain)
{
   ApiData::apiIOCell* pCell;
   DataType::Byte value;

   if (ApiData::apiCAMComponentData[cam] == (void**) ApiData::apiInvalid ||
       ApiData::apiCAMComponentData[cam][iocellID] == (void*) ApiData::apiInvalid)
      return 0;
   pCell = (ApiData::apiIOCell*) ApiData::apiCAMComponentData[cam][iocellID];
   value = (DataType::Byte) ((pCell->value2 & 0xF8) | (gain & 0x07));
   if (!ApiCall::BuildReconfigDataBlock(ApiData::apiChipFromCAM[cam], 1, (DataType::Byte) (pCell->baseAddress - 1), &value, 1))
      return 0;
   pCell->value2 = value;
   return 1;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
/* Switches an input cell of the CAM off or on. Returns 0, and leaves the stream unchanged, also when the routed CAM has no such input cell (its component is invalid). */
DataType::Bool SetInputCellState(DataType::CAM cam, DataType::Component iocellID, EnumType::InputCellState state)
{
   ApiData::apiIOCell* pCell;
   DataType::Byte value = (state == InputCellState::Off) ? 0x40 : 0x48;

   if (ApiData::apiCAMComponentData[cam] == (void**) ApiData::apiInvalid ||
       ApiData::apiCAMComponentData[cam][iocellID] == (void*) ApiData::apiInvalid)
      return 0;
   pCell = (ApiData::apiIOCell*) ApiData::apiCAMComponentData[cam][iocellID];
   if (!ApiCall::BuildReconfigDataBlock(ApiData::apiChipFromCAM[cam], 1, (DataType::Byte) (pCell->baseAddress - 1), &value, 1))
      return 0;
   pCell->value2 = value;
   return 1;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
/* Sets the mode of an output cell of the CAM: off, bypass, voltage or digital output. Returns 0, and leaves the stream unchanged, also when the routed CAM has no such output cell (its component is invalid). */
DataType::Bool SetOutputCellState(DataType::CAM cam, DataType::Component iocellID, EnumType::OutputCellState state)
{
   ApiData::apiIOCell* pCell;
   DataType::Byte value;

   if (ApiData::apiCAMComponentData[cam] == (void**) ApiData::apiInvalid ||
       ApiData::apiCAMComponentData[cam][iocellID] == (void*) ApiData::apiInvalid)
      return 0;
   pCell = (ApiData::apiIOCell*) ApiData::apiCAMComponentData[cam][iocellID];
   value = (DataType::Byte) (pCell->value2 & 0x80);
   switch (state)
   {
   case OutputCellState::Digital: value |= 0x10; break;
   case OutputCellState::Bypass: value |= 0x20; break;
   case OutputCellState::Voltage: value |= 0x0E; break;
   default: break;
   }
   if (!ApiCall::BuildReconfigDataBlock(ApiData::apiChipFromCAM[cam], 1, (DataType::Byte) (pCell->baseAddress - 2), &value, 1))
      return 0;
   pCell->value2 = value;
   return 1;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
/* Finds the pair of capacitor values (1 to 255) whose ratio cap1 / cap2 comes closest to the gain; among pairs as close, the one with the largest cap2. */
void ChooseCapRatio(double dGain, DataType::Byte* pCap1, DataType::Byte* pCap2)
{
   double bestError = 99999.0;
   DataType::Byte best1 = 1;
   DataType::Byte best2 = 1;
   int cap2;

   for (cap2 = 255; cap2 >= 1; --cap2)
   {
      DataType::Byte cap1 = ApiCall::AdjustCap(dGain * cap2);
      double error = (dGain - (double) cap1 / cap2) / dGain;

      if (error < 0)
         error = -error;
      if (error < bestError)
      {
         bestError = error;
         best1 = cap1;
         best2 = (DataType::Byte) cap2;
      }
   }
   *pCap1 = best1;
   *pCap2 = best2;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
/* Rounds a capacitor value to the nearest whole value from 1 to 255. */
DataType::Byte AdjustCap(double dValue)
{
   if (dValue < 1.0)
      return 1;
   if (dValue > 255.0)
      return 255;
   return (DataType::Byte) (dValue + 0.5);
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
/* Finds the pair of capacitor values (1 to 255) whose ratio cap1 / cap2 comes closest to the gain, in 16.16 fixed point arithmetic only. */
void FixedChooseCapRatio(double dGain, DataType::Byte* pCap1, DataType::Byte* pCap2)
{
   DataType::Fixed gain = ApiCall::FloatToFixed((float) dGain);
   DataType::Fixed bestError = 0x7FFFFFFF;
   DataType::Byte best1 = 1;
   DataType::Byte best2 = 1;
   int cap2;

   for (cap2 = 255; cap2 >= 1; --cap2)
   {
      DataType::Byte cap1 = ApiCall::FixedAdjustCap(gain * cap2);
      DataType::Fixed ratio = ApiCall::FixedDivide(ApiCall::IntToFixed(cap1), ApiCall::IntToFixed(cap2));
      DataType::Fixed error = ApiCall::FixedAbs(ApiCall::FixedDivide(gain - ratio, gain));

      if (error < bestError)
      {
         bestError = error;
         best1 = cap1;
         best2 = (DataType::Byte) cap2;
      }
   }
   *pCap1 = best1;
   *pCap2 = best2;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
/* Rounds a 16.16 fixed point capacitor value to the nearest whole value from 1 to 255. */
DataType::Byte FixedAdjustCap(DataType::Fixed fValue)
{
   if (fValue < 0x00010000L)
      return 1;
   if (fValue > 0x00FF0000L)
      return 255;
   return (DataType::Byte) ApiCall::FixedToInt(fValue);
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
/* Loads count values (1 to 256) into the look-up table of the CAM's chip from table position startIndex on. */
DataType::Bool LoadLUT(DataType::CAM cam, DataType::Byte* values, DataType::Byte startIndex, short count)
{
   return ApiCall::BuildReconfigDataBlock(ApiData::apiChipFromCAM[cam], (DataType::Byte) (16 + startIndex / 32), (DataType::Byte) (startIndex % 32), values, count);
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
/* Sets the roll-over value of the counter of the CAM's chip (first family). */
DataType::Bool SetCounterRollOver(DataType::CAM cam, DataType::Byte rollOver)
{
   return ApiCall::BuildReconfigDataBlock(ApiData::apiChipFromCAM[cam], 0, 25, &rollOver, 1);
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
//ApiProperty[CAMInstanceFunction]
/* Sets the roll-over value of the counter of the CAM's chip (second family). */
DataType::Bool SetNimbCounterRollOver(DataType::CAM cam, DataType::Byte rollOver)
{
   return ApiCall::BuildReconfigDataBlock(ApiData::apiChipFromCAM[cam], 1, 20, &rollOver, 1);
}
//ENDFUNCTION

//ENDGROUP


/**********************************************************************
 *                         Fixed-Point Math                           *
 **********************************************************************/
//BEGINGROUP <Fixed-Point Math>

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
/* Converts a float to 16.16 fixed point (truncated). */
DataType::Fixed FloatToFixed(float fValue)
{
   return (DataType::Fixed) (fValue * 65536.0);
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
/* Converts an integer to 16.16 fixed point. */
DataType::Fixed IntToFixed(int value)
{
   return (DataType::Fixed) value * 65536L;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
/* Converts a 16.16 fixed point value to the nearest integer. */
int FixedToInt(DataType::Fixed fValue)
{
   return (int) ((fValue + 0x8000L) >> 16);
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
/* Converts a 16.16 fixed point value to a float. */
float FixedToFloat(DataType::Fixed fValue)
{
   return (float) (fValue / 65536.0);
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
/* The magnitude of a 16.16 fixed point value. */
DataType::Fixed FixedAbs(DataType::Fixed fValue)
{
   return fValue < 0 ? -fValue : fValue;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
/* Multiplies two 16.16 fixed point values from four 16 by 16 bit products, without a check for overflow. */
DataType::Fixed FixedMultiply(DataType::Fixed fLeft, DataType::Fixed fRight)
{
   int negative = (fLeft < 0) != (fRight < 0);
   unsigned long a = (unsigned long) (fLeft < 0 ? -fLeft : fLeft);
   unsigned long b = (unsigned long) (fRight < 0 ? -fRight : fRight);
   unsigned long aHigh = a >> 16, aLow = a & 0xFFFFUL;
   unsigned long bHigh = b >> 16, bLow = b & 0xFFFFUL;
   unsigned long product = ((aLow * bLow) >> 16) + aHigh * bLow + aLow * bHigh + ((aHigh * bHigh) << 16);

   return negative ? -(DataType::Fixed) product : (DataType::Fixed) product;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
/* Divides two 16.16 fixed point values without 64 bit arithmetic. A zero divisor gives the largest value of the sign of the numerator (0 for a zero numerator). */
DataType::Fixed FixedDivide(DataType::Fixed fLeft, DataType::Fixed fRight)
{
   int negative = (fLeft < 0) != (fRight < 0);
   unsigned long num = (unsigned long) (fLeft < 0 ? -fLeft : fLeft);
   unsigned long den = (unsigned long) (fRight < 0 ? -fRight : fRight);
   unsigned long quotient;

   if (den == 0)
   {
      if (num == 0)
         return 0;
      return (fLeft < 0) ? -0x7FFFFFFFL : 0x7FFFFFFFL;
   }
   if (num < 0x10000UL)
   {
      quotient = (num << 16) / den;
   }
   else if ((den & 0xFFFFUL) == 0)
   {
      quotient = num / (den >> 16);
   }
   else if (num < den)
   {
      int shifts = 0;

      while (!(num & 0x80000000UL) && shifts < 16)
      {
         num <<= 1;
         ++shifts;
      }
      quotient = (num / den) << (16 - shifts);
   }
   else
   {
      unsigned long remainder;
      int bits = 0;

      while (!(num & 0x80000000UL) && !(den & 0x80000000UL) && (den & 0xFFFFUL))
      {
         num <<= 1;
         den <<= 1;
      }
      quotient = num / den;
      remainder = num % den;
      while (remainder != 0 && bits < 16)
      {
         quotient <<= 1;
         if (remainder >= den - remainder)
         {
            remainder = remainder - (den - remainder);
            quotient |= 1;
         }
         else
         {
            remainder <<= 1;
         }
         ++bits;
      }
      quotient <<= (16 - bits);
   }
   return negative ? -(DataType::Fixed) quotient : (DataType::Fixed) quotient;
}
//ENDFUNCTION

//ENDGROUP


/**********************************************************************
 *                            Internal API                            *
 **********************************************************************/
//BEGINGROUP <Internal API>

//BEGINFUNCTION
//ApiOutputCondition[ReconfigEnabled]
/* Appends one block of count bytes (1 to 256) for the given bank and byte to the reconfiguration stream of the chip, with a CRC when the stream asks for it. Returns 0, and leaves the stream unchanged, when it is not initialized or cannot take the block. */
DataType::Bool BuildReconfigDataBlock(DataType::Chip chip, DataType::Byte bank, DataType::Byte byteNum, DataType::Byte* values, short count)
{
   ApiData::apiReconfigInfo* pInfo = ApiData::apiReconfigData[chip];
   int updateSize = 4 + count;
   DataType::Byte* p;
   int i;

   if (count < 1 || count > 256 || pInfo->data == NULL || !(pInfo->flags & ApiReconfigState::Initialized))
      return 0;
//ApiBeginCondition[CRC16Enabled]
   if (pInfo->flags & ApiReconfigState::CRCEnabled)
      updateSize = updateSize + 1;
//ApiEndCondition
//ApiBeginCondition[AutoGrowEnabled]
   if (!ApiCall::GrowReconfigData(pInfo, (short) updateSize))
      return 0;
//ApiEndCondition
//ApiBeginCondition[!AutoGrowEnabled]
   if (pInfo->length + updateSize > pInfo->capacity)
      return 0;
//ApiEndCondition
   if (pInfo->lastUpdateIndex != 0)
      pInfo->data[pInfo->lastUpdateIndex] |= 0x40;
   p = pInfo->data + pInfo->length;
   p[0] = (DataType::Byte) (0x80 | (byteNum & 0x1F));
   p[1] = bank;
   p[2] = (DataType::Byte) (count & 0xFF);
   for (i = 0; i < count; ++i)
      p[3 + i] = values[i];
   p[3 + count] = (DataType::Byte) ~ApiData::apiSynchByte;
//ApiBeginCondition[CRC16Enabled]
   if (pInfo->flags & ApiReconfigState::CRCEnabled)
   {
      ApiCall::CalculateCRC16(pInfo->lastUpdateIndex == 0 ? pInfo->data + 1 : p, p + 2 + count);
      p[0] |= 0x20;
   }
//ApiEndCondition
   pInfo->lastUpdateIndex = pInfo->length;
   pInfo->length = (short) (pInfo->length + updateSize);
   return 1;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[AutoGrowEnabled]
//ApiOutputCondition[ReconfigEnabled]
/* Makes room for an update of updateSize bytes in a reconfiguration stream, growing its memory by growBy bytes at a time. Returns 0 when it does not fit and may not grow, or the memory cannot be had. */
DataType::Bool GrowReconfigData(ApiData::apiReconfigInfo* pInfo, short updateSize)
{
   long needed = (long) pInfo->length + updateSize;
   long capacity = pInfo->capacity;
   DataType::Byte* pData;

   if (needed <= capacity)
      return 1;
   if (pInfo->growBy <= 0)
      return 0;
   while (capacity < needed)
      capacity += pInfo->growBy;
   if (capacity > 32767)
      return 0;
   pData = (DataType::Byte*) realloc(pInfo->data, (size_t) capacity);
   if (pData == NULL)
      return 0;
   pInfo->data = pData;
   pInfo->capacity = (short) capacity;
   return 1;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[CRC16Enabled]
/* Computes the CRC16 (polynomial 0x1021, starting from 0, most significant bit first, complemented at the end) over the bytes from pStart through pEnd, both included, and stores it in the two bytes after pEnd, high byte first. */
void CalculateCRC16(DataType::Byte* pStart, DataType::Byte* pEnd)
{
   unsigned short crc = 0;
   DataType::Byte* p;
//ApiBeginCondition[!FastCRC16Enabled]
   int bit;
//ApiEndCondition

   for (p = pStart; p <= pEnd; ++p)
   {
//ApiBeginCondition[FastCRC16Enabled]
      crc = (unsigned short) ((crc << 8) ^ ApiData::apiCRCTable[((crc >> 8) ^ *p) & 0xFF]);
//ApiEndCondition
//ApiBeginCondition[!FastCRC16Enabled]
      crc = (unsigned short) (crc ^ (*p << 8));
      for (bit = 0; bit < 8; ++bit)
         crc = (unsigned short) ((crc & 0x8000) ? ((crc << 1) ^ 0x1021) : (crc << 1));
//ApiEndCondition
   }
   crc = (unsigned short) ~crc;
   pEnd[1] = (DataType::Byte) (crc >> 8);
   pEnd[2] = (DataType::Byte) (crc & 0xFF);
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
/* Swaps the channels of an upper switch: bits 12 to 15 of the switch data with bits 8 to 11. */
void SwapSwitchChannels_USB(short* pSwitch)
{
   unsigned v = (unsigned short) *pSwitch;

   v = (v & 0x00FFu) | ((v & 0x0F00u) << 4) | ((v & 0xF000u) >> 4);
   *pSwitch = (short) v;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
/* Swaps the channels of a lower switch: bits 11 to 15 of the switch data with bits 6 to 10. */
void SwapSwitchChannels_LSB(short* pSwitch)
{
   unsigned v = (unsigned short) *pSwitch;

   v = (v & 0x003Fu) | ((v & 0x07C0u) << 5) | ((v & 0xF800u) >> 5);
   *pSwitch = (short) v;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[RequiredByCAM]
/* Swaps the channels of a feedback switch: bits 7 and 6 of the switch data. */
void SwapSwitchChannels_FB(short* pSwitch)
{
   unsigned v = (unsigned short) *pSwitch;

   v = (v & ~0x00C0u & 0xFFFFu) | ((v & 0x0080u) >> 1) | ((v & 0x0040u) << 1);
   *pSwitch = (short) v;
}
//ENDFUNCTION

//BEGINFUNCTION
//ApiOutputCondition[ClockFunctionsEnabled]
/* For chips of the first family: switches the update of the clocks on or off in the reconfiguration stream (bit 6 of the clock power-up byte). Nothing is added when the bit has the requested value already. */
DataType::Bool SetUpdateClocks(DataType::Chip chip, DataType::Bool turnOn)
{
   DataType::Byte power = ApiData::apiClockPowerByte[chip];
   DataType::Byte value;

   if (((power & 0x40) != 0) == (turnOn != 0))
      return 1;
   value = turnOn ? (DataType::Byte) (power | 0x40) : (DataType::Byte) (power & 0x3F);
   if (!ApiCall::BuildReconfigDataBlock(chip, 0, 19, &value, 1))
      return 0;
   ApiData::apiClockPowerByte[chip] = (DataType::Byte) ((turnOn ? 0x40 : 0) | (power & 0x3F));
   return 1;
}
//ENDFUNCTION

//ENDGROUP
