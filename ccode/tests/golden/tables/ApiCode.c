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
   0x02                 /* kv_ChipB: 00000010 */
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
      32                            /* length */
   }
};

/* This is the constant synchronizing header byte. */               
const kv_Byte kv_apiSynchByte = 0xD5;  /* 11010101 */

/* This is the CRC calculation table. */                            
const unsigned short kv_apiCRCTable[256] = 
{
   0x0000,  0x1021,  0x2042,  0x3063,  0x4084,  0x50A5,  0x60C6,  0x70E7,
   0x8108,  0x9129,  0xA14A,  0xB16B,  0xC18C,  0xD1AD,  0xE1CE,  0xF1EF,
   0x1231,  0x0210,  0x3273,  0x2252,  0x52B5,  0x4294,  0x72F7,  0x62D6,
   0x9339,  0x8318,  0xB37B,  0xA35A,  0xD3BD,  0xC39C,  0xF3FF,  0xE3DE,
   0x2462,  0x3443,  0x0420,  0x1401,  0x64E6,  0x74C7,  0x44A4,  0x5485,
   0xA56A,  0xB54B,  0x8528,  0x9509,  0xE5EE,  0xF5CF,  0xC5AC,  0xD58D,
   0x3653,  0x2672,  0x1611,  0x0630,  0x76D7,  0x66F6,  0x5695,  0x46B4,
   0xB75B,  0xA77A,  0x9719,  0x8738,  0xF7DF,  0xE7FE,  0xD79D,  0xC7BC,
   0x48C4,  0x58E5,  0x6886,  0x78A7,  0x0840,  0x1861,  0x2802,  0x3823,
   0xC9CC,  0xD9ED,  0xE98E,  0xF9AF,  0x8948,  0x9969,  0xA90A,  0xB92B,
   0x5AF5,  0x4AD4,  0x7AB7,  0x6A96,  0x1A71,  0x0A50,  0x3A33,  0x2A12,
   0xDBFD,  0xCBDC,  0xFBBF,  0xEB9E,  0x9B79,  0x8B58,  0xBB3B,  0xAB1A,
   0x6CA6,  0x7C87,  0x4CE4,  0x5CC5,  0x2C22,  0x3C03,  0x0C60,  0x1C41,
   0xEDAE,  0xFD8F,  0xCDEC,  0xDDCD,  0xAD2A,  0xBD0B,  0x8D68,  0x9D49,
   0x7E97,  0x6EB6,  0x5ED5,  0x4EF4,  0x3E13,  0x2E32,  0x1E51,  0x0E70,
   0xFF9F,  0xEFBE,  0xDFDD,  0xCFFC,  0xBF1B,  0xAF3A,  0x9F59,  0x8F78,
   0x9188,  0x81A9,  0xB1CA,  0xA1EB,  0xD10C,  0xC12D,  0xF14E,  0xE16F,
   0x1080,  0x00A1,  0x30C2,  0x20E3,  0x5004,  0x4025,  0x7046,  0x6067,
   0x83B9,  0x9398,  0xA3FB,  0xB3DA,  0xC33D,  0xD31C,  0xE37F,  0xF35E,
   0x02B1,  0x1290,  0x22F3,  0x32D2,  0x4235,  0x5214,  0x6277,  0x7256,
   0xB5EA,  0xA5CB,  0x95A8,  0x8589,  0xF56E,  0xE54F,  0xD52C,  0xC50D,
   0x34E2,  0x24C3,  0x14A0,  0x0481,  0x7466,  0x6447,  0x5424,  0x4405,
   0xA7DB,  0xB7FA,  0x8799,  0x97B8,  0xE75F,  0xF77E,  0xC71D,  0xD73C,
   0x26D3,  0x36F2,  0x0691,  0x16B0,  0x6657,  0x7676,  0x4615,  0x5634,
   0xD94C,  0xC96D,  0xF90E,  0xE92F,  0x99C8,  0x89E9,  0xB98A,  0xA9AB,
   0x5844,  0x4865,  0x7806,  0x6827,  0x18C0,  0x08E1,  0x3882,  0x28A3,
   0xCB7D,  0xDB5C,  0xEB3F,  0xFB1E,  0x8BF9,  0x9BD8,  0xABBB,  0xBB9A,
   0x4A75,  0x5A54,  0x6A37,  0x7A16,  0x0AF1,  0x1AD0,  0x2AB3,  0x3A92,
   0xFD2E,  0xED0F,  0xDD6C,  0xCD4D,  0xBDAA,  0xAD8B,  0x9DE8,  0x8DC9,
   0x7C26,  0x6C07,  0x5C64,  0x4C45,  0x3CA2,  0x2C83,  0x1CE0,  0x0CC1,
   0xEF1F,  0xFF3E,  0xCF5D,  0xDF7C,  0xAF9B,  0xBFBA,  0x8FD9,  0x9FF8,
   0x6E17,  0x7E36,  0x4E55,  0x5E74,  0x2E93,  0x3EB2,  0x0ED1,  0x1EF0
};

/* apiReconfigInfo for ChipA */
kv_apiReconfigInfo kv_ChipA_ReconfigInfo =
{
   NULL,   /* data */
   8,      /* growBy */
   0,      /* length */
   16,     /* capacity */
   0,      /* lastUpdateIndex */
   0       /* flags */
};

/* apiReconfigInfo for ChipB */
kv_apiReconfigInfo kv_ChipB_ReconfigInfo =
{
   NULL,   /* data */
   0,      /* growBy */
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
   &kv_ChipB_ReconfigInfo         /* ChipB */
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

/* This array maps a chip ID to its clock powerup byte */           
kv_Byte kv_apiClockPowerByte[kv_apiChipCount] =
{
   0x60,
   0x00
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
   kv_ChipB_Clocks
};

/* This array maps the numeric ID assigned to each chip in the      
ApiCode.h file to the chip's master clock frequency. */             
const long kv_apiMasterClockData[kv_apiChipCount] =
{
   (long) 4000000.000000,
   (long) 4000000.000000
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
   (kv_ClockDivisor*) kv_apiInvalid,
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
   pInfo->data = (kv_Byte*) calloc((size_t) pInfo->capacity, 1);
   if (pInfo->data == NULL)
      return 0;
   kv_ClearZephanReconfigData(chip);
   kv_ClockUpdatesFinished(chip);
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
   pInfo->data = (kv_Byte*) calloc((size_t) pInfo->capacity, 1);
   if (pInfo->data == NULL)
      return 0;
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
   
   free(pInfo->data);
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
   
   free(pInfo->data);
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
 *                         Clock Functions                          * 
\********************************************************************/

  /*--------------------------------------------------------------*\
  |                        GetClockDivisor                         |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the current value of a clock divisor of a chip of   |
  |  the first family.                                             |
  |                                                                |
  \*--------------------------------------------------------------*/

     short kv_GetClockDivisor(kv_Chip chip, kv_ClockDivisor divisor)
{
   return kv_apiClockDivisorData[chip][divisor];
}

  /*--------------------------------------------------------------*\
  |                      GetNimbClockDivisor                       |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the current value of a clock divisor of a chip of   |
  |  the second family.                                            |
  |                                                                |
  \*--------------------------------------------------------------*/

     short kv_GetNimbClockDivisor(kv_Chip chip, kv_NimbClockDivisor divisor)
{
   return kv_apiClockDivisorData[chip][divisor];
}

  /*--------------------------------------------------------------*\
  |                         GetMasterClock                         |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the master clock frequency of the chip in Hz.       |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Frequency kv_GetMasterClock(kv_Chip chip)
{
   return kv_apiMasterClockData[chip];
}

  /*--------------------------------------------------------------*\
  |                        SetClockDivisor                         |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Changes a clock divisor of a chip of the first family: the    |
  |  new value goes into the reconfiguration stream, with the      |
  |  update of the clocks switched on. A value equal to the        |
  |  current one adds nothing. Call ClockUpdatesFinished after the |
  |  stream was sent, unless the next stream also changes clocks.  |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Bool kv_SetClockDivisor(kv_Chip chip, kv_ClockDivisor divisor, short value)
{
   short* pDivisors = kv_apiClockDivisorData[chip];
   kv_Byte code;
   
   if (pDivisors[divisor] == value)
      return 1;
   if (!kv_SetUpdateClocks(chip, 1))
      return 0;
   code = (value == 1) ? 0 : (kv_Byte) (value / 2);
   if (!kv_BuildReconfigDataBlock(chip, 0, (kv_Byte) (divisor + 12), &code, 1))
      return 0;
   pDivisors[divisor] = value;
   return 1;
}

  /*--------------------------------------------------------------*\
  |                      SetNimbClockDivisor                       |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Changes a clock divisor of a chip of the second family: the   |
  |  new value goes into the reconfiguration stream, whose control |
  |  byte asks the chip to update its clocks. A value equal to the |
  |  current one adds nothing.                                     |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Bool kv_SetNimbClockDivisor(kv_Chip chip, kv_NimbClockDivisor divisor, short value)
{
   short* pDivisors = kv_apiClockDivisorData[chip];
   kv_Byte code;
   
   if (pDivisors[divisor] == value)
      return 1;
   code = (value == 1) ? 0 : (kv_Byte) (value / 2);
   if (!kv_BuildReconfigDataBlock(chip, 0, (kv_Byte) divisor, &code, 1))
      return 0;
   kv_apiReconfigData[chip]->data[2] |= kv_NimbControlByte_UpdateClocks;
   pDivisors[divisor] = value;
   return 1;
}

  /*--------------------------------------------------------------*\
  |                     IncrementClockDivisor                      |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Raises a clock divisor of a chip of the first family to its   |
  |  next value: 2 after 1, else 2 more, at most 510.              |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Bool kv_IncrementClockDivisor(kv_Chip chip, kv_ClockDivisor divisor)
{
   short value = kv_apiClockDivisorData[chip][divisor];
   
   value = (value == 1) ? 2 : (short) (value + 2);
   if (value > 510)
      value = 510;
   return kv_SetClockDivisor(chip, divisor, value);
}

  /*--------------------------------------------------------------*\
  |                   IncrementNimbClockDivisor                    |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Raises a clock divisor of a chip of the second family to its  |
  |  next value: 2 after 1, else 2 more, at most 510.              |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Bool kv_IncrementNimbClockDivisor(kv_Chip chip, kv_NimbClockDivisor divisor)
{
   short value = kv_apiClockDivisorData[chip][divisor];
   
   value = (value == 1) ? 2 : (short) (value + 2);
   if (value > 510)
      value = 510;
   return kv_SetNimbClockDivisor(chip, divisor, value);
}

  /*--------------------------------------------------------------*\
  |                     DecrementClockDivisor                      |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Lowers a clock divisor of a chip of the first family to its   |
  |  previous value: 2 less, at least 1.                           |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Bool kv_DecrementClockDivisor(kv_Chip chip, kv_ClockDivisor divisor)
{
   short value = kv_apiClockDivisorData[chip][divisor];
   
   value = (value == 1) ? 1 : (short) (value - 2);
   if (value < 1)
      value = 1;
   return kv_SetClockDivisor(chip, divisor, value);
}

  /*--------------------------------------------------------------*\
  |                   DecrementNimbClockDivisor                    |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Lowers a clock divisor of a chip of the second family to its  |
  |  previous value: 2 less, at least 1.                           |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Bool kv_DecrementNimbClockDivisor(kv_Chip chip, kv_NimbClockDivisor divisor)
{
   short value = kv_apiClockDivisorData[chip][divisor];
   
   value = (value == 1) ? 1 : (short) (value - 2);
   if (value < 1)
      value = 1;
   return kv_SetNimbClockDivisor(chip, divisor, value);
}

  /*--------------------------------------------------------------*\
  |                      ClockUpdatesFinished                      |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  For chips of the first family: switches the update of the     |
  |  clocks off again. Call it after a stream with clock updates   |
  |  was sent, unless the next stream also changes clocks.         |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Bool kv_ClockUpdatesFinished(kv_Chip chip)
{
   return kv_SetUpdateClocks(chip, 0);
}

/********************************************************************\
 *                          CAM Functions                           * 
\********************************************************************/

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

  /*--------------------------------------------------------------*\
  |                      FixedChooseCapRatio                       |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Finds the pair of capacitor values (1 to 255) whose ratio     |
  |  cap1 / cap2 comes closest to the gain, in 16.16 fixed point   |
  |  arithmetic only.                                              |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_FixedChooseCapRatio(double dGain, kv_Byte* pCap1, kv_Byte* pCap2)
{
   kv_Fixed gain = kv_FloatToFixed((float) dGain);
   kv_Fixed bestError = 0x7FFFFFFF;
   kv_Byte best1 = 1;
   kv_Byte best2 = 1;
   int cap2;
   
   for (cap2 = 255; cap2 >= 1; --cap2)
   {
      kv_Byte cap1 = kv_FixedAdjustCap(gain * cap2);
      kv_Fixed ratio = kv_FixedDivide(kv_IntToFixed(cap1), kv_IntToFixed(cap2));
      kv_Fixed error = kv_FixedAbs(kv_FixedDivide(gain - ratio, gain));
   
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
  |                         FixedAdjustCap                         |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Rounds a 16.16 fixed point capacitor value to the nearest     |
  |  whole value from 1 to 255.                                    |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Byte kv_FixedAdjustCap(kv_Fixed fValue)
{
   if (fValue < 0x00010000L)
      return 1;
   if (fValue > 0x00FF0000L)
      return 255;
   return (kv_Byte) kv_FixedToInt(fValue);
}

/********************************************************************\
 *                         Fixed-Point Math                         * 
\********************************************************************/

  /*--------------------------------------------------------------*\
  |                          FloatToFixed                          |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Converts a float to 16.16 fixed point (truncated).            |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Fixed kv_FloatToFixed(float fValue)
{
   return (kv_Fixed) (fValue * 65536.0);
}

  /*--------------------------------------------------------------*\
  |                           IntToFixed                           |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Converts an integer to 16.16 fixed point.                     |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Fixed kv_IntToFixed(int value)
{
   return (kv_Fixed) value * 65536L;
}

  /*--------------------------------------------------------------*\
  |                           FixedToInt                           |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Converts a 16.16 fixed point value to the nearest integer.    |
  |                                                                |
  \*--------------------------------------------------------------*/

     int kv_FixedToInt(kv_Fixed fValue)
{
   return (int) ((fValue + 0x8000L) >> 16);
}

  /*--------------------------------------------------------------*\
  |                          FixedToFloat                          |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Converts a 16.16 fixed point value to a float.                |
  |                                                                |
  \*--------------------------------------------------------------*/

     float kv_FixedToFloat(kv_Fixed fValue)
{
   return (float) (fValue / 65536.0);
}

  /*--------------------------------------------------------------*\
  |                            FixedAbs                            |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  The magnitude of a 16.16 fixed point value.                   |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Fixed kv_FixedAbs(kv_Fixed fValue)
{
   return fValue < 0 ? -fValue : fValue;
}

  /*--------------------------------------------------------------*\
  |                         FixedMultiply                          |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Multiplies two 16.16 fixed point values from four 16 by 16    |
  |  bit products, without a check for overflow.                   |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Fixed kv_FixedMultiply(kv_Fixed fLeft, kv_Fixed fRight)
{
   int negative = (fLeft < 0) != (fRight < 0);
   unsigned long a = (unsigned long) (fLeft < 0 ? -fLeft : fLeft);
   unsigned long b = (unsigned long) (fRight < 0 ? -fRight : fRight);
   unsigned long aHigh = a >> 16, aLow = a & 0xFFFFUL;
   unsigned long bHigh = b >> 16, bLow = b & 0xFFFFUL;
   unsigned long product = ((aLow * bLow) >> 16) + aHigh * bLow + aLow * bHigh + ((aHigh * bHigh) << 16);
   
   return negative ? -(kv_Fixed) product : (kv_Fixed) product;
}

  /*--------------------------------------------------------------*\
  |                          FixedDivide                           |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Divides two 16.16 fixed point values without 64 bit           |
  |  arithmetic. A zero divisor gives the largest value of the     |
  |  sign of the numerator (0 for a zero numerator).               |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Fixed kv_FixedDivide(kv_Fixed fLeft, kv_Fixed fRight)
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
   return negative ? -(kv_Fixed) quotient : (kv_Fixed) quotient;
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
   if (pInfo->flags & kv_ApiReconfigState_CRCEnabled)
      updateSize = updateSize + 1;
   if (!kv_GrowReconfigData(pInfo, (short) updateSize))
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
   if (pInfo->flags & kv_ApiReconfigState_CRCEnabled)
   {
      kv_CalculateCRC16(pInfo->lastUpdateIndex == 0 ? pInfo->data + 1 : p, p + 2 + count);
      p[0] |= 0x20;
   }
   pInfo->lastUpdateIndex = pInfo->length;
   pInfo->length = (short) (pInfo->length + updateSize);
   return 1;
}

  /*--------------------------------------------------------------*\
  |                        GrowReconfigData                        |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Makes room for an update of updateSize bytes in a             |
  |  reconfiguration stream, growing its memory by growBy bytes at |
  |  a time. Returns 0 when it does not fit and may not grow, or   |
  |  the memory cannot be had.                                     |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Bool kv_GrowReconfigData(kv_apiReconfigInfo* pInfo, short updateSize)
{
   long needed = (long) pInfo->length + updateSize;
   long capacity = pInfo->capacity;
   kv_Byte* pData;
   
   if (needed <= capacity)
      return 1;
   if (pInfo->growBy <= 0)
      return 0;
   while (capacity < needed)
      capacity += pInfo->growBy;
   if (capacity > 32767)
      return 0;
   pData = (kv_Byte*) realloc(pInfo->data, (size_t) capacity);
   if (pData == NULL)
      return 0;
   pInfo->data = pData;
   pInfo->capacity = (short) capacity;
   return 1;
}

  /*--------------------------------------------------------------*\
  |                         CalculateCRC16                         |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Computes the CRC16 (polynomial 0x1021, starting from 0, most  |
  |  significant bit first, complemented at the end) over the      |
  |  bytes from pStart through pEnd, both included, and stores it  |
  |  in the two bytes after pEnd, high byte first.                 |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_CalculateCRC16(kv_Byte* pStart, kv_Byte* pEnd)
{
   unsigned short crc = 0;
   kv_Byte* p;
   
   for (p = pStart; p <= pEnd; ++p)
   {
      crc = (unsigned short) ((crc << 8) ^ kv_apiCRCTable[((crc >> 8) ^ *p) & 0xFF]);
   }
   crc = (unsigned short) ~crc;
   pEnd[1] = (kv_Byte) (crc >> 8);
   pEnd[2] = (kv_Byte) (crc & 0xFF);
}

  /*--------------------------------------------------------------*\
  |                        SetUpdateClocks                         |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  For chips of the first family: switches the update of the     |
  |  clocks on or off in the reconfiguration stream (bit 6 of the  |
  |  clock power-up byte). Nothing is added when the bit has the   |
  |  requested value already.                                      |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Bool kv_SetUpdateClocks(kv_Chip chip, kv_Bool turnOn)
{
   kv_Byte power = kv_apiClockPowerByte[chip];
   kv_Byte value;
   
   if (((power & 0x40) != 0) == (turnOn != 0))
      return 1;
   value = turnOn ? (kv_Byte) (power | 0x40) : (kv_Byte) (power & 0x3F);
   if (!kv_BuildReconfigDataBlock(chip, 0, 19, &value, 1))
      return 0;
   kv_apiClockPowerByte[chip] = (kv_Byte) ((turnOn ? 0x40 : 0) | (power & 0x3F));
   return 1;
}

