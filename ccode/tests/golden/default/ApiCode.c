#include "ApiCode.h"

/********************************************************************\
*                      KorvaneDesigner2 C Code                       *
*--------------------------------------------------------------------*
*                                                                    *
*  File:      ApiCode.c                                              *
*  Circuit:   Example.kd2                                            *
*  Generated: March 02, 2021:  02:05 PM                              *
*  Version:   2.0.0 test build                                       *
*                                                                    *
\********************************************************************/

/*##################################################################*\
#                                                                    #
#                        Data and Definitions                        #
#                                                                    #
\*##################################################################*/

/* This array maps the numeric ID assigned to each chip in the      
ApiCode.h file to the chip's Address1. */                           
const kv_Byte kv_apiAddress1[kv_apiChipCount] =
{
   0x01,                /* kv_ChipA: 00000001 */
   0x02,                /* kv_ChipB: 00000010 */
   0x03                 /* kv_ChipC: 00000011 */
};

/* This is the initial full configuration stream for ChipA. */
const kv_Byte kv_ChipA_PrimaryConfigInfo[] = 
{
   /* The header for the configuration stream */
   0xD5, /* Synch     */
   0xB7, /* JTAG0     */
   0x22, /* JTAG1     */
   0x00, /* JTAG2     */
   0x30, /* JTAG3     */
   0x01, /* Address1  */
   0x04, /* Control   */

   /* Start of data block */
   0xCC, /* Byte address: 12 */
   0x00, /* Bank address:  0 */
   0x01, /* Byte count:    1 */

   /* Data bytes for block */
   0x02,  

   /* Check Byte: Inverse Synch */
   0x2A,

   /* Start of data block */
   0xD3, /* Byte address: 19 */
   0x00, /* Bank address:  0 */
   0x05, /* Byte count:    5 */

   /* Data bytes for block */
   0x60,  0x00,  0x08,  0x02,  0x02,  

   /* Check Byte: Inverse Synch */
   0x2A,

   /* Start of data block */
   0xD3, /* Byte address: 19 */
   0x01, /* Bank address:  1 */
   0x01, /* Byte count:    1 */

   /* Data bytes for block */
   0x11,  

   /* Check Byte: Inverse Synch */
   0x2A,

   /* Start of data block */
   0xDC, /* Byte address: 28 */
   0x01, /* Bank address:  1 */
   0x0A, /* Byte count:   10 */

   /* Data bytes for block */
   0x43,  0x95,  0x00,  0x00,  0x00,  0x00,  0x0C,  0x00,  
   0x00,  0x0A,  

   /* Check Byte: Inverse Synch */
   0x2A,

   /* Start of data block */
   0x9F, /* Byte address: 31 */
   0x03, /* Bank address:  3 */
   0x03, /* Byte count:    3 */

   /* Data bytes for block */
   0x84,  0x00,  0x05,  

   /* Check Byte: Inverse Synch */
   0x2A
};

/* This is the initial full configuration stream for ChipB. */
const kv_Byte kv_ChipB_PrimaryConfigInfo[] = 
{
   /* The header for the configuration stream */
   0xD5, /* Synch     */
   0xB7, /* JTAG0     */
   0x20, /* JTAG1     */
   0x01, /* JTAG2     */
   0x00, /* JTAG3     */
   0x02, /* Address1  */
   0x81, /* Control   */

   /* Start of data block */
   0xCE, /* Byte address: 14 */
   0x00, /* Bank address:  0 */
   0x04, /* Byte count:    4 */

   /* Data bytes for block */
   0x15,  0x00,  0x00,  0x81,  

   /* Check Byte: Inverse Synch */
   0x2A,

   /* Start of data block */
   0xDF, /* Byte address: 31 */
   0x01, /* Bank address:  1 */
   0x01, /* Byte count:    1 */

   /* Data bytes for block */
   0x04,  

   /* Check Byte: Inverse Synch */
   0x2A,

   /* Start of data block */
   0xC0, /* Byte address:  0 */
   0x04, /* Bank address:  4 */
   0x01, /* Byte count:    1 */

   /* Data bytes for block */
   0xCD,  

   /* Check Byte: Inverse Synch */
   0x2A,

   /* Start of data block */
   0x8A, /* Byte address: 10 */
   0x05, /* Bank address:  5 */
   0x03, /* Byte count:    3 */

   /* Data bytes for block */
   0x52,  0x00,  0x80,  

   /* Check Byte: Inverse Synch */
   0x2A
};

/* This is the initial full configuration stream for ChipC. */
const kv_Byte kv_ChipC_PrimaryConfigInfo[] = 
{
   /* The header for the configuration stream */
   0xD5, /* Synch     */
   0xB7, /* JTAG0     */
   0x12, /* JTAG1     */
   0x00, /* JTAG2     */
   0x30, /* JTAG3     */
   0x03, /* Address1  */
   0x04, /* Control   */

   /* Start of data block */
   0xCC, /* Byte address: 12 */
   0x00, /* Bank address:  0 */
   0x01, /* Byte count:    1 */

   /* Data bytes for block */
   0x02,  

   /* Check Byte: Inverse Synch */
   0x2A,

   /* Start of data block */
   0xD3, /* Byte address: 19 */
   0x00, /* Bank address:  0 */
   0x05, /* Byte count:    5 */

   /* Data bytes for block */
   0x60,  0x00,  0x08,  0x05,  0x02,  

   /* Check Byte: Inverse Synch */
   0x2A,

   /* Start of data block */
   0x80, /* Byte address:  0 */
   0x02, /* Bank address:  2 */
   0x01, /* Byte count:    1 */

   /* Data bytes for block */
   0x33,  

   /* Check Byte: Inverse Synch */
   0x2A
};

/* This array maps the numeric ID assigned to each chip in the      
ApiCode.h file to its primary configuration data. */                
const kv_apiPrimaryConfigInfo kv_apiPrimaryConfigData[kv_apiChipCount] =
{
   /* ChipA */
   {
      kv_ChipA_PrimaryConfigInfo,   /* data */
      47,                           /* length */
   },

   /* ChipB */
   {
      kv_ChipB_PrimaryConfigInfo,   /* data */
      32,                           /* length */
   },

   /* ChipC */
   {
      kv_ChipC_PrimaryConfigInfo,   /* data */
      26                            /* length */
   }
};

/* This is the constant synchronizing header byte. */               
const kv_Byte kv_apiSynchByte = 0xD5;  /* 11010101 */

/* apiReconfigInfo for ChipA */
kv_apiReconfigInfo kv_ChipA_ReconfigInfo =
{
   NULL,   /* data */
   0,      /* length */
   64,     /* capacity */
   0,      /* lastUpdateIndex */
   0       /* flags */
};

/* apiReconfigInfo for ChipB */
kv_apiReconfigInfo kv_ChipB_ReconfigInfo =
{
   NULL,   /* data */
   0,      /* length */
   64,     /* capacity */
   0,      /* lastUpdateIndex */
   0       /* flags */
};

/* This array maps the numeric ID assigned to each chip in the      
ApiCode.h fileto the apiReconfigInfo struct of that chip. */        
kv_apiReconfigInfo* kv_apiReconfigData[kv_apiChipCount] =
{
   &kv_ChipA_ReconfigInfo,        /* ChipA */
   &kv_ChipB_ReconfigInfo,        /* ChipB */
   (kv_apiReconfigInfo*) kv_apiInvalid /* ChipC */
};

/* There is one of these buffers for each programmable chip. */     
kv_Byte kv_ChipA_ReconfigBuffer[64] = {0};         /* ChipA */
kv_Byte kv_ChipB_ReconfigBuffer[64] = {0};         /* ChipB */

/* This array maps the numeric ID assigned to each chip in the      
ApiCode.h file to the reconfiguration buffer of that chip. */       
kv_Byte* kv_apiReconfigBuffer[kv_apiChipCount] =
{
   kv_ChipA_ReconfigBuffer,       /* ChipA */
   kv_ChipB_ReconfigBuffer,       /* ChipB */
   (kv_Byte*) kv_apiInvalid       /* ChipC */
};

/* This array maps the numeric ID assigned to each CAM in the       
ApiCode.h file to the numeric ID of the chip which the CAM is in. */  
const kv_Byte kv_apiChipFromCAM[kv_apiCAMCount] =
{
   kv_ChipA,            /* "kv_ChipA_Gain1" in chip "ChipA" */
   kv_ChipA,            /* "kv_ChipA_Gain2" in chip "ChipA" */
   kv_ChipA,            /* "kv_ChipA_InputCell1" in chip "ChipA" */
   kv_ChipB             /* "kv_ChipB_Comp1" in chip "ChipB" */
};

/* Component data table for the apiCapacitor's of Gain1. */
const kv_apiCapacitor kv_ChipA_Gain1_Capacitor[2] = 
{
   /* Cf    */ { 0x02, 0x05, }, /* 2, 5 */
   /* Cin   */ { 0x02, 0x02  }  /* 2, 2 */
};

/* Component data table for the apiCapacitor's of Gain2. */
const kv_apiCapacitor kv_ChipA_Gain2_Capacitor[1] = 
{
   /* Cin   */ { 0x04, 0x01  }  /* 4, 1 */
};

/* Component data table for the apiIOCell's of InputCell1. */
kv_apiIOCell kv_ChipA_InputCell1_IOCell[1] = 
{
   /* IOCell */
   {
      0x95, /* value1 */
      0x1D, /* baseAddress: 29 */
      0x43  /* value2 */
   } 
};

/* Component data table for the apiComparator's of Comp1. */
kv_apiComparator kv_ChipB_Comp1_Comparator[1] = 
{
   /* Comp */
   {
      0x05, /* bank:    5 */
      0x0A, /* byteNum: 10 */
      0x800052 /* currentValue */
   } 
};

/* Component map for Gain1 */
void* kv_ChipA_Gain1_Components[2] = 
{
   (void*) &kv_ChipA_Gain1_Capacitor[0],  /* Cf */
   (void*) &kv_ChipA_Gain1_Capacitor[1]   /* Cin */
};

/* Component map for Gain2 */
void* kv_ChipA_Gain2_Components[2] = 
{
   (void*) kv_apiInvalid,                 /* Cf */
   (void*) &kv_ChipA_Gain2_Capacitor[0]   /* Cin */
};

/* Component map for InputCell1 */
void* kv_ChipA_InputCell1_Components[1] = 
{
   (void*) &kv_ChipA_InputCell1_IOCell[0]  /* IOCell */
};

/* Component map for Comp1 */
void* kv_ChipB_Comp1_Components[1] = 
{
   (void*) &kv_ChipB_Comp1_Comparator[0]  /* Comp */
};

/* This array maps the numeric ID assigned to each CAM in the       
ApiCode.h file to its component map */                              
void** kv_apiCAMComponentData[kv_apiCAMCount] =
{
   kv_ChipA_Gain1_Components,               /* kv_ChipA_Gain1 */
   kv_ChipA_Gain2_Components,               /* kv_ChipA_Gain2 */
   kv_ChipA_InputCell1_Components,          /* kv_ChipA_InputCell1 */
   kv_ChipB_Comp1_Components                /* kv_ChipB_Comp1 */
};

/* Table to map clock divider ID's to the divider's current value for  
chip ChipA */                                                       
short kv_ChipA_Clocks[7] =
{
   4,      /* ChopClockDiv2 */
   1,      /* ChopClockDiv1 */
   1,      /* Clock3 */
   1,      /* Clock2 */
   1,      /* Clock1 */
   1,      /* Clock0 */
   1       /* PreScale */
};

/* Table to map clock divider ID's to the divider's current value for  
chip ChipB */                                                       
short kv_ChipB_Clocks[12] =
{
   0,      /* NimbClock5DelayPeriods */
   1,      /* NimbClock5 */
   0,      /* NimbClock4DelayPeriods */
   1,      /* NimbClock4 */
   1,      /* NimbClock3 */
   1,      /* NimbClock2 */
   1,      /* NimbClock1 */
   1,      /* NimbClock0 */
   0,      /* ClockPowerUps DO NOT USE*/
   1,      /* Sys1Divisor */
   1,      /* Sys2Divisor */
   250     /* Sys1/Sys2 flags - true implies Sys1 */
};

/* This array maps the numeric ID assigned to each chip in the      
ApiCode.h file to the chip's clock data. */                         
short* kv_apiClockDivisorData[kv_apiChipCount] =
{
   kv_ChipA_Clocks,
   kv_ChipB_Clocks,
   (short*) kv_apiInvalid
};

/* This array maps the numeric ID assigned to each chip in the      
ApiCode.h file to the chip's master clock frequency. */             
const long kv_apiMasterClockData[kv_apiChipCount] =
{
   (long) 4000000.000000,
   (long) 4000000.000000,
   (long) 0.0
};

/* Table to map module virtual clocks to actual chip clock for module  
Gain1 */                                                            
const kv_ClockDivisor kv_ChipA_Gain1_CAMClocks[4] =
{
   (kv_ClockDivisor) kv_apiInvalid,      /* ClockA */
   (kv_ClockDivisor) kv_apiInvalid,      /* ClockB */
   (kv_ClockDivisor) kv_apiInvalid,      /* ClockC */
   (kv_ClockDivisor) kv_apiInvalid       /* ClockD */
};

/* Table to map module virtual clocks to actual chip clock for module  
Comp1 */                                                            
const kv_NimbClockDivisor kv_ChipB_Comp1_CAMClocks[4] =
{
   (kv_NimbClockDivisor) kv_apiInvalid,  /* ClockA */
   (kv_NimbClockDivisor) kv_apiInvalid,  /* ClockB */
   (kv_NimbClockDivisor) kv_apiInvalid,  /* ClockC */
   (kv_NimbClockDivisor) kv_apiInvalid   /* ClockD */
};

/* This array maps the numeric ID assigned to each CAM in the       
ApiCode.h file to the CAM's virtual clock mapping. */               
const kv_ClockDivisor* kv_apiCAMClockToChipClock[kv_apiCAMCount] =
{
   kv_ChipA_Gain1_CAMClocks,
   (kv_ClockDivisor*) kv_apiInvalid,
   (kv_ClockDivisor*) kv_apiInvalid,
   (kv_ClockDivisor*) kv_apiInvalid
};

const kv_NimbClockDivisor* kv_apiCAMClockToNimbChipClock[kv_apiCAMCount] =
{
   (kv_NimbClockDivisor*) kv_apiInvalid,
   (kv_NimbClockDivisor*) kv_apiInvalid,
   (kv_NimbClockDivisor*) kv_apiInvalid,
   kv_ChipB_Comp1_CAMClocks
};

/*##################################################################*\
#                                                                    #
#                             Functions                              #
#                                                                    #
\*##################################################################*/

/********************************************************************\
 *                      Primary Configuration                       * 
\********************************************************************/

  /*--------------------------------------------------------------*\
  |                      GetPrimaryConfigData                      |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the primary configuration data for the chip. The    |
  |  returned data begins with the synch byte and ends with the    |
  |  last error byte. There are no pad bytes included. The number  |
  |  of bytes in the configuration data is set in count. A chip    |
  |  whose primary configuration is not generated gives NULL and a |
  |  count of 0.                                                   |
  |                                                                |
  \*--------------------------------------------------------------*/

     const kv_Byte* kv_GetPrimaryConfigData(kv_Chip chip, int* count)
{
   if (kv_apiPrimaryConfigData[chip].data == (const kv_Byte*) kv_apiInvalid)
   {
      *count = 0;
      return NULL;
   }
   
   /* Set how long it is */
   *count = kv_apiPrimaryConfigData[chip].length;
   
   /* Return the pointer to the configuration data */
   return kv_apiPrimaryConfigData[chip].data;
}

  /*--------------------------------------------------------------*\
  |                          GetResetData                          |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves a soft reset stream for the chip: the synch byte,   |
  |  the chip's Address1 and a control byte that resets a chip of  |
  |  either family. The number of bytes is set in count. Each call |
  |  overwrites the data returned by the previous call.            |
  |                                                                |
  \*--------------------------------------------------------------*/

     const kv_Byte* kv_GetResetData(kv_Chip chip, int* count)
{
   static kv_Byte resetData[3];
   
   resetData[0] = 0xD5;
   resetData[1] = kv_apiAddress1[chip];
   resetData[2] = 0x6F;
   *count = 3;
   return resetData;
}

/********************************************************************\
 *                         Power Management                         * 
\********************************************************************/

  /*--------------------------------------------------------------*\
  |                       GetZephanSleepData                       |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the stream that puts a chip of the first family to  |
  |  sleep (powerDown set: all analog circuits off but the crystal |
  |  oscillator) or wakes it up again. The number of bytes is set  |
  |  in count. Each call overwrites the data returned by the       |
  |  previous call.                                                |
  |                                                                |
  \*--------------------------------------------------------------*/

     const kv_Byte* kv_GetZephanSleepData(kv_Chip chip, int* count, kv_Bool powerDown)
{
   static kv_Byte sleepData[8];
   
   sleepData[0] = 0xD5;
   sleepData[1] = kv_apiAddress1[chip];
   sleepData[2] = kv_ZephanControlByte_EndExecute;
   sleepData[3] = 0x80 | 14;
   sleepData[4] = 1;
   sleepData[5] = 1;
   sleepData[6] = powerDown ? 0x00 : 0x01;
   sleepData[7] = 0x2A;
   *count = 8;
   return sleepData;
}

  /*--------------------------------------------------------------*\
  |                        GetNimbSleepData                        |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the stream that puts a chip of the second family to |
  |  sleep (powerDown set) or wakes it up, with the voltage        |
  |  reference (VMR) and the watchdog on or off. The number of     |
  |  bytes is set in count. Each call overwrites the data returned |
  |  by the previous call.                                         |
  |                                                                |
  \*--------------------------------------------------------------*/

     const kv_Byte* kv_GetNimbSleepData(kv_Chip chip, int* count, kv_Bool powerDown, kv_Bool VMR, kv_Bool watchDog)
{
   static kv_Byte sleepData[8];
   kv_Byte value = 0x80;
   
   if (!powerDown)
      value |= 0x01;
   if (VMR)
      value |= 0x70;
   if (watchDog)
      value |= 0x02;
   sleepData[0] = 0xD5;
   sleepData[1] = kv_apiAddress1[chip];
   sleepData[2] = kv_NimbControlByte_EndExecute;
   sleepData[3] = 0x80 | 17;
   sleepData[4] = 0;
   sleepData[5] = 1;
   sleepData[6] = value;
   sleepData[7] = 0x2A;
   *count = 8;
   return sleepData;
}

/********************************************************************\
 *                         Reconfiguration                          * 
\********************************************************************/

  /*--------------------------------------------------------------*\
  |                  InitializeZephanReconfigData                  |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Prepares the reconfiguration stream of a chip of the first    |
  |  family: takes its memory and starts an empty stream. Returns  |
  |  0 when the chip has no reconfiguration data or its memory     |
  |  cannot be had.                                                |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Bool kv_InitializeZephanReconfigData(kv_Chip chip)
{
   kv_apiReconfigInfo* pInfo = kv_apiReconfigData[chip];
   
   if (pInfo == (kv_apiReconfigInfo*) kv_apiInvalid)
      return 0;
   pInfo->data = kv_apiReconfigBuffer[chip];
   kv_ClearZephanReconfigData(chip);
   return 1;
}

  /*--------------------------------------------------------------*\
  |                   InitializeNimbReconfigData                   |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Prepares the reconfiguration stream of a chip of the second   |
  |  family: takes its memory and starts an empty stream. (A chip  |
  |  of the second family updates its clocks through the control   |
  |  byte of a stream, so nothing is switched off here.) Returns 0 |
  |  when the chip has no reconfiguration data or its memory       |
  |  cannot be had.                                                |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Bool kv_InitializeNimbReconfigData(kv_Chip chip)
{
   kv_apiReconfigInfo* pInfo = kv_apiReconfigData[chip];
   
   if (pInfo == (kv_apiReconfigInfo*) kv_apiInvalid)
      return 0;
   pInfo->data = kv_apiReconfigBuffer[chip];
   kv_ClearNimbReconfigData(chip);
   return 1;
}

  /*--------------------------------------------------------------*\
  |                    ClearZephanReconfigData                     |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Empties the reconfiguration stream of a chip of the first     |
  |  family: only the header (synch byte, Address1, the EndExecute |
  |  control byte) stays. Frees nothing. CRCEnabled must be set    |
  |  again after every clear for the stream to carry CRCs.         |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_ClearZephanReconfigData(kv_Chip chip)
{
   kv_apiReconfigInfo* pInfo = kv_apiReconfigData[chip];
   
   pInfo->length = 3;
   pInfo->lastUpdateIndex = 0;
   pInfo->flags = kv_ApiReconfigState_Initialized;
   pInfo->data[0] = kv_apiSynchByte;
   pInfo->data[1] = kv_apiAddress1[chip];
   pInfo->data[2] = kv_ZephanControlByte_EndExecute;
}

  /*--------------------------------------------------------------*\
  |                     ClearNimbReconfigData                      |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Empties the reconfiguration stream of a chip of the second    |
  |  family: only the header (synch byte, Address1, the EndExecute |
  |  control byte) stays. Frees nothing. CRCEnabled must be set    |
  |  again after every clear for the stream to carry CRCs.         |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_ClearNimbReconfigData(kv_Chip chip)
{
   kv_apiReconfigInfo* pInfo = kv_apiReconfigData[chip];
   
   pInfo->length = 3;
   pInfo->lastUpdateIndex = 0;
   pInfo->flags = kv_ApiReconfigState_Initialized;
   pInfo->data[0] = kv_apiSynchByte;
   pInfo->data[1] = kv_apiAddress1[chip];
   pInfo->data[2] = kv_NimbControlByte_EndExecute;
}

  /*--------------------------------------------------------------*\
  |                   ShutdownZephanReconfigData                   |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Ends the use of the reconfiguration stream of a chip of the   |
  |  first family and gives its memory back.                       |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_ShutdownZephanReconfigData(kv_Chip chip)
{
   kv_apiReconfigInfo* pInfo = kv_apiReconfigData[chip];
   
   pInfo->data = NULL;
   pInfo->length = 0;
   pInfo->flags = (kv_ApiReconfigState) 0;
}

  /*--------------------------------------------------------------*\
  |                    ShutdownNimbReconfigData                    |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Ends the use of the reconfiguration stream of a chip of the   |
  |  second family and gives its memory back.                      |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_ShutdownNimbReconfigData(kv_Chip chip)
{
   kv_apiReconfigInfo* pInfo = kv_apiReconfigData[chip];
   
   pInfo->data = NULL;
   pInfo->length = 0;
   pInfo->flags = (kv_ApiReconfigState) 0;
}

  /*--------------------------------------------------------------*\
  |                     GetZephanReconfigData                      |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the reconfiguration stream of a chip of the first   |
  |  family. The number of bytes is set in count; it is 0 while    |
  |  the stream holds no update.                                   |
  |                                                                |
  \*--------------------------------------------------------------*/

     const kv_Byte* kv_GetZephanReconfigData(kv_Chip chip, int* count)
{
   kv_apiReconfigInfo* pInfo = kv_apiReconfigData[chip];
   
   *count = pInfo->length > 3 ? pInfo->length : 0;
   return pInfo->data;
}

  /*--------------------------------------------------------------*\
  |                      GetNimbReconfigData                       |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the reconfiguration stream of a chip of the second  |
  |  family. The number of bytes is set in count; it is 0 while    |
  |  the stream holds no update.                                   |
  |                                                                |
  \*--------------------------------------------------------------*/

     const kv_Byte* kv_GetNimbReconfigData(kv_Chip chip, int* count)
{
   kv_apiReconfigInfo* pInfo = kv_apiReconfigData[chip];
   
   *count = pInfo->length > 3 ? pInfo->length : 0;
   return pInfo->data;
}

  /*--------------------------------------------------------------*\
  |                 SetZephanReconfigControlFlags                  |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets the control byte of the reconfiguration stream of a chip |
  |  of the first family.                                          |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_SetZephanReconfigControlFlags(kv_Chip chip, kv_ZephanControlByte flags)
{
   kv_apiReconfigData[chip]->data[2] = (kv_Byte) flags;
}

  /*--------------------------------------------------------------*\
  |                  SetNimbReconfigControlFlags                   |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets the control byte of the reconfiguration stream of a chip |
  |  of the second family.                                         |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_SetNimbReconfigControlFlags(kv_Chip chip, kv_NimbControlByte flags)
{
   kv_apiReconfigData[chip]->data[2] = (kv_Byte) flags;
}

  /*--------------------------------------------------------------*\
  |                 GetZephanReconfigControlFlags                  |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the control byte of the reconfiguration stream of a |
  |  chip of the first family.                                     |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_ZephanControlByte kv_GetZephanReconfigControlFlags(kv_Chip chip)
{
   return (kv_ZephanControlByte) kv_apiReconfigData[chip]->data[2];
}

  /*--------------------------------------------------------------*\
  |                  GetNimbReconfigControlFlags                   |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the control byte of the reconfiguration stream of a |
  |  chip of the second family.                                    |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_NimbControlByte kv_GetNimbReconfigControlFlags(kv_Chip chip)
{
   return (kv_NimbControlByte) kv_apiReconfigData[chip]->data[2];
}

/********************************************************************\
 *                          CAM Functions                           * 
\********************************************************************/

  /*--------------------------------------------------------------*\
  |                       GetClockFrequency                        |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the frequency in Hz of a clock of a CAM on a chip   |
  |  of the first family: the master clock divided by the          |
  |  prescaler and by the divisor of the chip clock that feeds the |
  |  CAM clock. A CAM clock fed by no chip clock gives 0.          |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Frequency kv_GetClockFrequency(kv_CAM cam, kv_CAMClock camClock)
{
   kv_Chip chip = kv_apiChipFromCAM[cam];
   short* pDivisors = kv_apiClockDivisorData[chip];
   kv_ClockDivisor chipClock = kv_apiCAMClockToChipClock[cam][camClock];
   kv_Frequency divisor;
   
   if ((int) chipClock < (int) kv_ClockDivisor_Chop2 || (int) chipClock > (int) kv_ClockDivisor_PreScale)
      return 0;
   divisor = (kv_Frequency) pDivisors[kv_ClockDivisor_PreScale] * pDivisors[chipClock];
   if (divisor <= 0)
      return 0;
   return kv_apiMasterClockData[chip] / divisor;
}

  /*--------------------------------------------------------------*\
  |                     GetNimbClockFrequency                      |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the frequency in Hz of a clock of a CAM on a chip   |
  |  of the second family: the master clock divided by the divisor |
  |  of the system clock that feeds the chip clock (system clock 1 |
  |  or 2, as the chip's flags say) and by the divisor of that     |
  |  chip clock. A CAM clock fed by no chip clock gives 0.         |
  |                                                                |
  \*--------------------------------------------------------------*/

     // Note: the prescaler in use, kv_ClockDivisor_PreScale, is not yet taken into account.
kv_Frequency kv_GetNimbClockFrequency(kv_CAM cam, kv_CAMClock camClock)
{
   /* The flag bit of each chip clock, by divisor ID: set when system clock 1 feeds it. */
   static const kv_Byte sys1Flags[8] = { 0x02, 0x02, 0x08, 0x08, 0x10, 0x20, 0x40, 0x80 };
   kv_Chip chip = kv_apiChipFromCAM[cam];
   short* pDivisors = kv_apiClockDivisorData[chip];
   kv_NimbClockDivisor chipClock = kv_apiCAMClockToNimbChipClock[cam][camClock];
   kv_Frequency divisor;
   short scale;
   
   if ((int) chipClock < (int) kv_NimbClockDivisor_Clock5Delay || (int) chipClock > (int) kv_NimbClockDivisor_Clock0)
      return 0;
   if (pDivisors[kv_NimbClockDivisor_ClockSys1Sys2Flag] & sys1Flags[chipClock])
      scale = pDivisors[kv_NimbClockDivisor_ClockSys1];
   else
      scale = pDivisors[kv_NimbClockDivisor_ClockSys2];
   divisor = (kv_Frequency) scale * pDivisors[chipClock];
   if (divisor <= 0)
      return 0;
   return kv_apiMasterClockData[chip] / divisor;
}

  /*--------------------------------------------------------------*\
  |                          SetCapValue                           |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets a capacitor of the CAM to a new value. Returns 0, and    |
  |  leaves the stream unchanged, also when the routed CAM has no  |
  |  such capacitor (its component is invalid).                    |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Bool kv_SetCapValue(kv_CAM cam, kv_Component capID, kv_Byte value)
{
   const kv_apiCapacitor* pCap;
   
   if (kv_apiCAMComponentData[cam] == (void**) kv_apiInvalid ||
       kv_apiCAMComponentData[cam][capID] == (void*) kv_apiInvalid)
      return 0;
   pCap = (const kv_apiCapacitor*) kv_apiCAMComponentData[cam][capID];
   return kv_BuildReconfigDataBlock(kv_apiChipFromCAM[cam], pCap->bank, pCap->byteNum, &value, 1);
}

  /*--------------------------------------------------------------*\
  |                       SetNimbComparator                        |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets the bits of the mask of a comparator of the CAM on a     |
  |  chip of the second family to the given values; the other bits |
  |  keep their state. Returns 0, and leaves the stream unchanged, |
  |  also when the routed CAM has no such comparator (its          |
  |  component is invalid).                                        |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Bool kv_SetNimbComparator(kv_CAM cam, kv_Component compID, kv_ComparatorMask compMask, kv_Comparator values)
{
   kv_apiComparator* pComp;
   long value;
   kv_Byte bytes[3];
   
   if (kv_apiCAMComponentData[cam] == (void**) kv_apiInvalid ||
       kv_apiCAMComponentData[cam][compID] == (void*) kv_apiInvalid)
      return 0;
   pComp = (kv_apiComparator*) kv_apiCAMComponentData[cam][compID];
   value = ((long) pComp->currentValue & ~(long) compMask) | (long) values;
   bytes[0] = (kv_Byte) (value & 0xFF);
   bytes[1] = (kv_Byte) ((value >> 8) & 0xFF);
   bytes[2] = (kv_Byte) ((value >> 16) & 0xFF);
   if (!kv_BuildReconfigDataBlock(kv_apiChipFromCAM[cam], pComp->bank, pComp->byteNum, bytes, 3))
      return 0;
   pComp->currentValue = value;
   return 1;
}

  /*--------------------------------------------------------------*\
  |                      SetIOFilterFrequency                      |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets the corner frequency code (0 to 63) of the filter of an  |
  |  IO cell of the CAM. Returns 0, and leaves the stream          |
  |  unchanged, also when the routed CAM has no such IO cell (its  |
  |  component is invalid).                                        |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Bool kv_SetIOFilterFrequency(kv_CAM cam, kv_Component iocellID, kv_Byte frequency)
{
   kv_apiIOCell* pCell;
   kv_Byte value;
   
   if (kv_apiCAMComponentData[cam] == (void**) kv_apiInvalid ||
       kv_apiCAMComponentData[cam][iocellID] == (void*) kv_apiInvalid)
      return 0;
   pCell = (kv_apiIOCell*) kv_apiCAMComponentData[cam][iocellID];
   value = (kv_Byte) ((pCell->value1 & 0xC0) | (frequency & 0x3F));
   if (!kv_BuildReconfigDataBlock(kv_apiChipFromCAM[cam], 1, pCell->baseAddress, &value, 1))
      return 0;
   pCell->value1 = value;
   return 1;
}

  /*--------------------------------------------------------------*\
  |                          SetInputGain                          |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets the gain code (0 to 7) of an input cell of the CAM.      |
  |  Returns 0, and leaves the stream unchanged, also when the     |
  |  routed CAM has no such input cell (its component is invalid). |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Bool kv_SetInputGain(kv_CAM cam, kv_Component iocellID, kv_Byte gain)
{
   kv_apiIOCell* pCell;
   kv_Byte value;
   
   if (kv_apiCAMComponentData[cam] == (void**) kv_apiInvalid ||
       kv_apiCAMComponentData[cam][iocellID] == (void*) kv_apiInvalid)
      return 0;
   pCell = (kv_apiIOCell*) kv_apiCAMComponentData[cam][iocellID];
   value = (kv_Byte) ((pCell->value2 & 0xF8) | (gain & 0x07));
   if (!kv_BuildReconfigDataBlock(kv_apiChipFromCAM[cam], 1, (kv_Byte) (pCell->baseAddress - 1), &value, 1))
      return 0;
   pCell->value2 = value;
   return 1;
}

  /*--------------------------------------------------------------*\
  |                         ChooseCapRatio                         |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Finds the pair of capacitor values (1 to 255) whose ratio     |
  |  cap1 / cap2 comes closest to the gain; among pairs as close,  |
  |  the one with the largest cap2.                                |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_ChooseCapRatio(double dGain, kv_Byte* pCap1, kv_Byte* pCap2)
{
   double bestError = 99999.0;
   kv_Byte best1 = 1;
   kv_Byte best2 = 1;
   int cap2;
   
   for (cap2 = 255; cap2 >= 1; --cap2)
   {
      kv_Byte cap1 = kv_AdjustCap(dGain * cap2);
      double error = (dGain - (double) cap1 / cap2) / dGain;
   
      if (error < 0)
         error = -error;
      if (error < bestError)
      {
         bestError = error;
         best1 = cap1;
         best2 = (kv_Byte) cap2;
      }
   }
   *pCap1 = best1;
   *pCap2 = best2;
}

  /*--------------------------------------------------------------*\
  |                           AdjustCap                            |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Rounds a capacitor value to the nearest whole value from 1 to |
  |  255.                                                          |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Byte kv_AdjustCap(double dValue)
{
   if (dValue < 1.0)
      return 1;
   if (dValue > 255.0)
      return 255;
   return (kv_Byte) (dValue + 0.5);
}

/********************************************************************\
 *                           Internal API                           * 
\********************************************************************/

  /*--------------------------------------------------------------*\
  |                     BuildReconfigDataBlock                     |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Appends one block of count bytes (1 to 256) for the given     |
  |  bank and byte to the reconfiguration stream of the chip, with |
  |  a CRC when the stream asks for it. Returns 0, and leaves the  |
  |  stream unchanged, when it is not initialized or cannot take   |
  |  the block.                                                    |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Bool kv_BuildReconfigDataBlock(kv_Chip chip, kv_Byte bank, kv_Byte byteNum, kv_Byte* values, short count)
{
   kv_apiReconfigInfo* pInfo = kv_apiReconfigData[chip];
   int updateSize = 4 + count;
   kv_Byte* p;
   int i;
   
   if (count < 1 || count > 256 || pInfo->data == NULL || !(pInfo->flags & kv_ApiReconfigState_Initialized))
      return 0;
   if (pInfo->length + updateSize > pInfo->capacity)
      return 0;
   if (pInfo->lastUpdateIndex != 0)
      pInfo->data[pInfo->lastUpdateIndex] |= 0x40;
   p = pInfo->data + pInfo->length;
   p[0] = (kv_Byte) (0x80 | (byteNum & 0x1F));
   p[1] = bank;
   p[2] = (kv_Byte) (count & 0xFF);
   for (i = 0; i < count; ++i)
      p[3 + i] = values[i];
   p[3 + count] = (kv_Byte) ~kv_apiSynchByte;
   pInfo->lastUpdateIndex = pInfo->length;
   pInfo->length = (short) (pInfo->length + updateSize);
   return 1;
}

