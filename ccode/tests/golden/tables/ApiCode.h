#ifndef APICODE_H
#define APICODE_H

/********************************************************************\
*                      KorvaneDesigner2 C Code                       *
*--------------------------------------------------------------------*
*                                                                    *
*  File:      ApiCode.h                                              *
*  Circuit:   Example.kd2                                            *
*  Generated: March 02, 2021:  02:05 PM                              *
*  Version:   2.0.0 test build                                       *
*                                                                    *
\********************************************************************/

#include <stdlib.h>
#include <math.h>

#ifdef __cplusplus
extern "C" {
#endif

/*##################################################################*\
#                                                                    #
#                        Data and Definitions                        #
#                                                                    #
\*##################################################################*/

/* All basic data types required by the C code. */
#ifndef kv_Byte_DEFINED
#define kv_Byte_DEFINED
typedef unsigned char        kv_Byte;
#endif
typedef long                 kv_Fixed;
typedef long                 kv_Frequency;
typedef short                kv_Component;
typedef kv_Byte              kv_Bool;
typedef kv_Byte              kv_Chip;
typedef kv_Byte              kv_CAM;

/* Enumerated type representing CAMClock */
typedef enum kv_CAMClock
{
   kv_CAMClock_ClockA,                      /* ClockA          */
   kv_CAMClock_ClockB,                      /* ClockB          */
   kv_CAMClock_ClockC,                      /* ClockC          */
   kv_CAMClock_ClockD                       /* ClockD          */
} kv_CAMClock;

/* Enumerated type representing NimbClockDivisor */
typedef enum kv_NimbClockDivisor
{
   kv_NimbClockDivisor_Clock5Delay,         /* Clock5Delay     */
   kv_NimbClockDivisor_Clock5,              /* Clock5          */
   kv_NimbClockDivisor_Clock4Delay,         /* Clock4Delay     */
   kv_NimbClockDivisor_Clock4,              /* Clock4          */
   kv_NimbClockDivisor_Clock3,              /* Clock3          */
   kv_NimbClockDivisor_Clock2,              /* Clock2          */
   kv_NimbClockDivisor_Clock1,              /* Clock1          */
   kv_NimbClockDivisor_Clock0,              /* Clock0          */
   kv_NimbClockDivisor_ClockPowerUps,         /* ClockPowerUps   */
   kv_NimbClockDivisor_ClockSys1,           /* ClockSys1       */
   kv_NimbClockDivisor_ClockSys2,           /* ClockSys2       */
   kv_NimbClockDivisor_ClockSys1Sys2Flag          /* ClockSys1Sys2Flag */
} kv_NimbClockDivisor;

/* Enumerated type representing ClockDivisor */
typedef enum kv_ClockDivisor
{
   kv_ClockDivisor_Chop2,                   /* Chop2           */
   kv_ClockDivisor_Chop1,                   /* Chop1           */
   kv_ClockDivisor_Clock3,                  /* Clock3          */
   kv_ClockDivisor_Clock2,                  /* Clock2          */
   kv_ClockDivisor_Clock1,                  /* Clock1          */
   kv_ClockDivisor_Clock0,                  /* Clock0          */
   kv_ClockDivisor_PreScale                 /* PreScale        */
} kv_ClockDivisor;

/* Enumerated type representing ZephanControlByte */
typedef enum kv_ZephanControlByte
{
   kv_ZephanControlByte_SAFD        = 0x80, /* SAFD            */
   kv_ZephanControlByte_ResetAll    = 0x40, /* ResetAll        */
   kv_ZephanControlByte_InhibitRdbck = 0x20, /* InhibitRdbck    */
   kv_ZephanControlByte_Read        = 0x10, /* Read            */
   kv_ZephanControlByte_SReset      = 0x08, /* SReset          */
   kv_ZephanControlByte_EndExecute  = 0x04, /* EndExecute      */
   kv_ZephanControlByte_TESTCTRL    = 0x02, /* TESTCTRL        */
   kv_ZephanControlByte_Pullups     = 0x01  /* Pullups         */
} kv_ZephanControlByte;

/* Enumerated type representing NimbControlByte */
typedef enum kv_NimbControlByte
{
   kv_NimbControlByte_EndExecute    = 0x80, /* EndExecute      */
   kv_NimbControlByte_Pullups       = 0x40, /* Pullups         */
   kv_NimbControlByte_ResetAll      = 0x20, /* ResetAll        */
   kv_NimbControlByte_SAFD          = 0x10, /* SAFD            */
   kv_NimbControlByte_UpdateClocks  = 0x01, /* UpdateClocks    */
   kv_NimbControlByte_SReset        = 0x07  /* SReset          */
} kv_NimbControlByte;

/* Enumerated type representing ApiReconfigState */
typedef enum kv_ApiReconfigState
{
   kv_ApiReconfigState_Initialized  = 0x01, /* Initialized     */
   kv_ApiReconfigState_CRCEnabled   = 0x02  /* CRCEnabled      */
} kv_ApiReconfigState;

/* Enumerated type representing ComparatorMask */
typedef enum kv_ComparatorMask
{
   kv_ComparatorMask_Hysteresis     = 0x0300, /* Hysteresis      */
   kv_ComparatorMask_Polarity       = 0x0030, /* Polarity        */
   kv_ComparatorMask_NimbHysteresis = 0x000040, /* NimbHysteresis  */
   kv_ComparatorMask_NimbPolarity   = 0x000018  /* NimbPolarity    */
} kv_ComparatorMask;

/* Enumerated type representing Comparator */
typedef enum kv_Comparator
{
   kv_Comparator_Hyst_0             = 0x0000, /* Hyst_0          */
   kv_Comparator_Hyst_10            = 0x0100, /* Hyst_10         */
   kv_Comparator_Hyst_20            = 0x0200, /* Hyst_20         */
   kv_Comparator_Hyst_40            = 0x0300, /* Hyst_40         */
   kv_Comparator_Pol_NonInverted    = 0x0000, /* Pol_NonInverted */
   kv_Comparator_Pol_Inverted       = 0x0030, /* Pol_Inverted    */
   kv_Comparator_Hyst_Off           = 0x000000, /* Hyst_Off        */
   kv_Comparator_Hyst_On            = 0x000040, /* Hyst_On         */
   kv_Comparator_Nimb_Noninverted   = 0x000000, /* Nimb_Noninverted */
   kv_Comparator_Nimb_Inverted      = 0x000018  /* Nimb_Inverted   */
} kv_Comparator;

/* If NULL has not yet been defined, do it now. */
#ifndef NULL
#define NULL 0
#endif

/* Just a definition for ease of code reading. */
#define kv_apiInvalid        0xFF

/* Each chip is given a numeric ID to be used when calling C Code   
functions */                                                        
#define kv_ChipA                       0         /* "ChipA" */
#define kv_ChipB                       1         /* "ChipB" */

/* How many chips with programmable Chips there are. */             
#define kv_apiChipCount                2

/* This array maps the numeric ID assigned to each chip in the      
ApiCode.h file to the chip's Address1. */                           
extern const kv_Byte kv_apiAddress1[kv_apiChipCount];

/* This structure contains all the information about the primary    
configuration of a chip */                                          
typedef struct kv_apiPrimaryConfigInfo
{
   const kv_Byte* data;
   short length;
} kv_apiPrimaryConfigInfo;

/* These hold the initial configuration streams for the chips. */   
extern const kv_Byte kv_ChipA_PrimaryConfigInfo[];
extern const kv_Byte kv_ChipB_PrimaryConfigInfo[];

/* This array maps the numeric ID assigned to each chip in the      
ApiCode.h file to its primary configuration data. */                
extern const kv_apiPrimaryConfigInfo kv_apiPrimaryConfigData[kv_apiChipCount];

/* This is the constant synchronizing header byte. */               
extern const kv_Byte kv_apiSynchByte;

/* This is the CRC calculation table. */                            
extern const unsigned short kv_apiCRCTable[256];

/* This structure contains all the information about the current state  
of an update stream. */                                             
typedef struct kv_apiReconfigInfo
{
   kv_Byte* data; /* Pointer to the configuration data. */
   short growBy;   /* Amount to allocate when memory is needed */
   short length;   /* Length of the configuration data */
   short capacity; /* Amount of memory allocated */
   short lastUpdateIndex; /* Index of address1 of the last update. */
   kv_ApiReconfigState flags; /* Internal state */
} kv_apiReconfigInfo;

/* There is one of these structures for each programmable chip. */  
extern kv_apiReconfigInfo kv_ChipA_ReconfigInfo;   /* ChipA */
extern kv_apiReconfigInfo kv_ChipB_ReconfigInfo;   /* ChipB */

/* This array maps the numeric ID assigned to each chip in the      
ApiCode.h fileto the apiReconfigInfo struct of that chip. */        
extern kv_apiReconfigInfo* kv_apiReconfigData[kv_apiChipCount];

/* Each CAM that is controllable is given a numeric ID to be used when  
calling C Code functions. */                                        
#define kv_ChipA_Gain1                 0         /* "Gain1" */
#define kv_ChipA_Gain2                 1         /* "Gain2" */
#define kv_ChipA_InputCell1            2         /* "InputCell1" */
#define kv_ChipB_Comp1                 3         /* "Comp1" */

/* How many programmable CAMs there are. */                         
#define kv_apiCAMCount                 4

/* This array maps the numeric ID assigned to each CAM in the       
ApiCode.h file to the numeric ID of the chip which the CAM is in. */  
extern const kv_Byte kv_apiChipFromCAM[kv_apiCAMCount];

/* Component ID's for TestLibrary\TestCCodeComparator */
#define kv_TestLibrary_TestCCodeComparator_Comp 0          /* Comp */

/* Component ID's for TestLibrary\TestCCodeGain */
#define kv_TestLibrary_TestCCodeGain_Cf  0          /* Cf */
#define kv_TestLibrary_TestCCodeGain_Cin 1          /* Cin */

/* Component ID's for TestLibrary\TestCCodeInputCell */
#define kv_TestLibrary_TestCCodeInputCell_IOCell 0          /* IOCell */

/* This is the data structure for a capacitor. */
typedef struct kv_apiCapacitor
{
   kv_Byte bank;
   kv_Byte byteNum;
} kv_apiCapacitor;


/* This is the data structure for a comparator. */
typedef struct kv_apiComparator
{
   kv_Byte bank;
   kv_Byte byteNum;
   long currentValue;
} kv_apiComparator;


/* This structure contains all the information about the current state of an IOCell. */
typedef struct kv_apiIOCell
{
   kv_Byte value1; /* Value of the first byte */
   kv_Byte baseAddress; /* Byte number within bank 1 */
   kv_Byte value2; /* Value of the second byte*/
} kv_apiIOCell;


/* Component tables for Gain1 */
extern const kv_apiCapacitor kv_ChipA_Gain1_Capacitor[2];

/* Component tables for Gain2 */
extern const kv_apiCapacitor kv_ChipA_Gain2_Capacitor[1];

/* Component tables for InputCell1 */
extern kv_apiIOCell    kv_ChipA_InputCell1_IOCell[1];

/* Component tables for Comp1 */
extern kv_apiComparator kv_ChipB_Comp1_Comparator[1];

/* There is one of these tables for each programmable CAM. Each table  
maps the ID of a component to its ComponentFinder. */               
extern void* kv_ChipA_Gain1_Components[2];
extern void* kv_ChipA_Gain2_Components[2];
extern void* kv_ChipA_InputCell1_Components[1];
extern void* kv_ChipB_Comp1_Components[1];

/* This array maps the numeric ID assigned to each CAM in the       
ApiCode.h file to its component map */                              
extern void** kv_apiCAMComponentData[kv_apiCAMCount];

/* This array maps a chip ID to its clock powerup byte */           
extern kv_Byte kv_apiClockPowerByte[kv_apiChipCount];

/* Table to map clock divider ID's to the divider's current value for  
chip ChipA */                                                       
extern short kv_ChipA_Clocks[7];

/* Table to map clock divider ID's to the divider's current value for  
chip ChipB */                                                       
extern short kv_ChipB_Clocks[12];

/* This array maps the numeric ID assigned to each chip in the      
ApiCode.h file to the chip's clock data. */                         
extern short* kv_apiClockDivisorData[kv_apiChipCount];

/* This array maps the numeric ID assigned to each chip in the      
ApiCode.h file to the chip's master clock frequency. */             
extern const long kv_apiMasterClockData[kv_apiChipCount];

/* Table to map module virtual clocks to actual chip clock for module  
Comp1 */                                                            
extern const kv_NimbClockDivisor kv_ChipB_Comp1_CAMClocks[4];

/* This array maps the numeric ID assigned to each CAM in the       
ApiCode.h file to the CAM's virtual clock mapping. */               
extern const kv_ClockDivisor* kv_apiCAMClockToChipClock[kv_apiCAMCount];

extern const kv_NimbClockDivisor* kv_apiCAMClockToNimbChipClock[kv_apiCAMCount];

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
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     const kv_Byte* kv_GetPrimaryConfigData(kv_Chip chip, int* count); 
  /*                                                              *\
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

  /*--------------------------------------------------------------*\
  |                          GetResetData                          |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     const kv_Byte* kv_GetResetData(kv_Chip chip, int* count);      
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves a soft reset stream for the chip: the synch byte,   |
  |  the chip's Address1 and a control byte that resets a chip of  |
  |  either family. The number of bytes is set in count. Each call |
  |  overwrites the data returned by the previous call.            |
  |                                                                |
  \*--------------------------------------------------------------*/

/********************************************************************\
 *                         Power Management                         * 
\********************************************************************/

  /*--------------------------------------------------------------*\
  |                       GetZephanSleepData                       |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     const kv_Byte* kv_GetZephanSleepData(kv_Chip chip, int* count, kv_Bool powerDown); 
  /*                                                              *\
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

  /*--------------------------------------------------------------*\
  |                        GetNimbSleepData                        |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     const kv_Byte* kv_GetNimbSleepData(kv_Chip chip, int* count, kv_Bool powerDown, kv_Bool VMR, kv_Bool watchDog); 
  /*                                                              *\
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

/********************************************************************\
 *                         Reconfiguration                          * 
\********************************************************************/

  /*--------------------------------------------------------------*\
  |                  InitializeZephanReconfigData                  |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Bool kv_InitializeZephanReconfigData(kv_Chip chip);         
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Prepares the reconfiguration stream of a chip of the first    |
  |  family: takes its memory and starts an empty stream. Returns  |
  |  0 when the chip has no reconfiguration data or its memory     |
  |  cannot be had.                                                |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                   InitializeNimbReconfigData                   |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Bool kv_InitializeNimbReconfigData(kv_Chip chip);           
  /*                                                              *\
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

  /*--------------------------------------------------------------*\
  |                    ClearZephanReconfigData                     |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     void kv_ClearZephanReconfigData(kv_Chip chip);                 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Empties the reconfiguration stream of a chip of the first     |
  |  family: only the header (synch byte, Address1, the EndExecute |
  |  control byte) stays. Frees nothing. CRCEnabled must be set    |
  |  again after every clear for the stream to carry CRCs.         |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                     ClearNimbReconfigData                      |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     void kv_ClearNimbReconfigData(kv_Chip chip);                   
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Empties the reconfiguration stream of a chip of the second    |
  |  family: only the header (synch byte, Address1, the EndExecute |
  |  control byte) stays. Frees nothing. CRCEnabled must be set    |
  |  again after every clear for the stream to carry CRCs.         |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                   ShutdownZephanReconfigData                   |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     void kv_ShutdownZephanReconfigData(kv_Chip chip);              
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Ends the use of the reconfiguration stream of a chip of the   |
  |  first family and gives its memory back.                       |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                    ShutdownNimbReconfigData                    |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     void kv_ShutdownNimbReconfigData(kv_Chip chip);                
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Ends the use of the reconfiguration stream of a chip of the   |
  |  second family and gives its memory back.                      |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                     GetZephanReconfigData                      |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     const kv_Byte* kv_GetZephanReconfigData(kv_Chip chip, int* count); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the reconfiguration stream of a chip of the first   |
  |  family. The number of bytes is set in count; it is 0 while    |
  |  the stream holds no update.                                   |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                      GetNimbReconfigData                       |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     const kv_Byte* kv_GetNimbReconfigData(kv_Chip chip, int* count); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the reconfiguration stream of a chip of the second  |
  |  family. The number of bytes is set in count; it is 0 while    |
  |  the stream holds no update.                                   |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                 SetZephanReconfigControlFlags                  |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     void kv_SetZephanReconfigControlFlags(kv_Chip chip, kv_ZephanControlByte flags); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets the control byte of the reconfiguration stream of a chip |
  |  of the first family.                                          |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                  SetNimbReconfigControlFlags                   |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     void kv_SetNimbReconfigControlFlags(kv_Chip chip, kv_NimbControlByte flags); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets the control byte of the reconfiguration stream of a chip |
  |  of the second family.                                         |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                 GetZephanReconfigControlFlags                  |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_ZephanControlByte kv_GetZephanReconfigControlFlags(kv_Chip chip); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the control byte of the reconfiguration stream of a |
  |  chip of the first family.                                     |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                  GetNimbReconfigControlFlags                   |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_NimbControlByte kv_GetNimbReconfigControlFlags(kv_Chip chip); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the control byte of the reconfiguration stream of a |
  |  chip of the second family.                                    |
  |                                                                |
  \*--------------------------------------------------------------*/

/********************************************************************\
 *                         Clock Functions                          * 
\********************************************************************/

  /*--------------------------------------------------------------*\
  |                        GetClockDivisor                         |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     short kv_GetClockDivisor(kv_Chip chip, kv_ClockDivisor divisor); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the current value of a clock divisor of a chip of   |
  |  the first family.                                             |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                      GetNimbClockDivisor                       |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     short kv_GetNimbClockDivisor(kv_Chip chip, kv_NimbClockDivisor divisor); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the current value of a clock divisor of a chip of   |
  |  the second family.                                            |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                         GetMasterClock                         |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Frequency kv_GetMasterClock(kv_Chip chip);                  
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the master clock frequency of the chip in Hz.       |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                        SetClockDivisor                         |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Bool kv_SetClockDivisor(kv_Chip chip, kv_ClockDivisor divisor, short value); 
  /*                                                              *\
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

  /*--------------------------------------------------------------*\
  |                      SetNimbClockDivisor                       |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Bool kv_SetNimbClockDivisor(kv_Chip chip, kv_NimbClockDivisor divisor, short value); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Changes a clock divisor of a chip of the second family: the   |
  |  new value goes into the reconfiguration stream, whose control |
  |  byte asks the chip to update its clocks. A value equal to the |
  |  current one adds nothing.                                     |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                     IncrementClockDivisor                      |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Bool kv_IncrementClockDivisor(kv_Chip chip, kv_ClockDivisor divisor); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Raises a clock divisor of a chip of the first family to its   |
  |  next value: 2 after 1, else 2 more, at most 510.              |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                   IncrementNimbClockDivisor                    |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Bool kv_IncrementNimbClockDivisor(kv_Chip chip, kv_NimbClockDivisor divisor); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Raises a clock divisor of a chip of the second family to its  |
  |  next value: 2 after 1, else 2 more, at most 510.              |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                     DecrementClockDivisor                      |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Bool kv_DecrementClockDivisor(kv_Chip chip, kv_ClockDivisor divisor); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Lowers a clock divisor of a chip of the first family to its   |
  |  previous value: 2 less, at least 1.                           |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                   DecrementNimbClockDivisor                    |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Bool kv_DecrementNimbClockDivisor(kv_Chip chip, kv_NimbClockDivisor divisor); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Lowers a clock divisor of a chip of the second family to its  |
  |  previous value: 2 less, at least 1.                           |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                      ClockUpdatesFinished                      |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Bool kv_ClockUpdatesFinished(kv_Chip chip);                 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  For chips of the first family: switches the update of the     |
  |  clocks off again. Call it after a stream with clock updates   |
  |  was sent, unless the next stream also changes clocks.         |
  |                                                                |
  \*--------------------------------------------------------------*/

/********************************************************************\
 *                          CAM Functions                           * 
\********************************************************************/

  /*--------------------------------------------------------------*\
  |                     GetNimbClockFrequency                      |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     // Note: the prescaler in use, kv_ClockDivisor_PreScale, is not yet taken into account.
kv_Frequency kv_GetNimbClockFrequency(kv_CAM cam, kv_CAMClock camClock); 
  /*                                                              *\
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

  /*--------------------------------------------------------------*\
  |                          SetCapValue                           |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Bool kv_SetCapValue(kv_CAM cam, kv_Component capID, kv_Byte value); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets a capacitor of the CAM to a new value. Returns 0, and    |
  |  leaves the stream unchanged, also when the routed CAM has no  |
  |  such capacitor (its component is invalid).                    |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                       SetNimbComparator                        |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Bool kv_SetNimbComparator(kv_CAM cam, kv_Component compID, kv_ComparatorMask compMask, kv_Comparator values); 
  /*                                                              *\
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

  /*--------------------------------------------------------------*\
  |                      SetIOFilterFrequency                      |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Bool kv_SetIOFilterFrequency(kv_CAM cam, kv_Component iocellID, kv_Byte frequency); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets the corner frequency code (0 to 63) of the filter of an  |
  |  IO cell of the CAM. Returns 0, and leaves the stream          |
  |  unchanged, also when the routed CAM has no such IO cell (its  |
  |  component is invalid).                                        |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                          SetInputGain                          |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Bool kv_SetInputGain(kv_CAM cam, kv_Component iocellID, kv_Byte gain); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets the gain code (0 to 7) of an input cell of the CAM.      |
  |  Returns 0, and leaves the stream unchanged, also when the     |
  |  routed CAM has no such input cell (its component is invalid). |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                         ChooseCapRatio                         |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     void kv_ChooseCapRatio(double dGain, kv_Byte* pCap1, kv_Byte* pCap2); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Finds the pair of capacitor values (1 to 255) whose ratio     |
  |  cap1 / cap2 comes closest to the gain; among pairs as close,  |
  |  the one with the largest cap2.                                |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                           AdjustCap                            |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Byte kv_AdjustCap(double dValue);                           
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Rounds a capacitor value to the nearest whole value from 1 to |
  |  255.                                                          |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                      FixedChooseCapRatio                       |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     void kv_FixedChooseCapRatio(double dGain, kv_Byte* pCap1, kv_Byte* pCap2); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Finds the pair of capacitor values (1 to 255) whose ratio     |
  |  cap1 / cap2 comes closest to the gain, in 16.16 fixed point   |
  |  arithmetic only.                                              |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                         FixedAdjustCap                         |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Byte kv_FixedAdjustCap(kv_Fixed fValue);                    
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Rounds a 16.16 fixed point capacitor value to the nearest     |
  |  whole value from 1 to 255.                                    |
  |                                                                |
  \*--------------------------------------------------------------*/

/********************************************************************\
 *                         Fixed-Point Math                         * 
\********************************************************************/

  /*--------------------------------------------------------------*\
  |                          FloatToFixed                          |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Fixed kv_FloatToFixed(float fValue);                        
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Converts a float to 16.16 fixed point (truncated).            |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                           IntToFixed                           |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Fixed kv_IntToFixed(int value);                             
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Converts an integer to 16.16 fixed point.                     |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                           FixedToInt                           |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     int kv_FixedToInt(kv_Fixed fValue);                            
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Converts a 16.16 fixed point value to the nearest integer.    |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                          FixedToFloat                          |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     float kv_FixedToFloat(kv_Fixed fValue);                        
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Converts a 16.16 fixed point value to a float.                |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                            FixedAbs                            |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Fixed kv_FixedAbs(kv_Fixed fValue);                         
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  The magnitude of a 16.16 fixed point value.                   |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                         FixedMultiply                          |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Fixed kv_FixedMultiply(kv_Fixed fLeft, kv_Fixed fRight);    
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Multiplies two 16.16 fixed point values from four 16 by 16    |
  |  bit products, without a check for overflow.                   |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                          FixedDivide                           |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Fixed kv_FixedDivide(kv_Fixed fLeft, kv_Fixed fRight);      
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Divides two 16.16 fixed point values without 64 bit           |
  |  arithmetic. A zero divisor gives the largest value of the     |
  |  sign of the numerator (0 for a zero numerator).               |
  |                                                                |
  \*--------------------------------------------------------------*/

/********************************************************************\
 *                           Internal API                           * 
\********************************************************************/

  /*--------------------------------------------------------------*\
  |                     BuildReconfigDataBlock                     |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Bool kv_BuildReconfigDataBlock(kv_Chip chip, kv_Byte bank, kv_Byte byteNum, kv_Byte* values, short count); 
  /*                                                              *\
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

  /*--------------------------------------------------------------*\
  |                        GrowReconfigData                        |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Bool kv_GrowReconfigData(kv_apiReconfigInfo* pInfo, short updateSize); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Makes room for an update of updateSize bytes in a             |
  |  reconfiguration stream, growing its memory by growBy bytes at |
  |  a time. Returns 0 when it does not fit and may not grow, or   |
  |  the memory cannot be had.                                     |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                         CalculateCRC16                         |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     void kv_CalculateCRC16(kv_Byte* pStart, kv_Byte* pEnd);        
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Computes the CRC16 (polynomial 0x1021, starting from 0, most  |
  |  significant bit first, complemented at the end) over the      |
  |  bytes from pStart through pEnd, both included, and stores it  |
  |  in the two bytes after pEnd, high byte first.                 |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                        SetUpdateClocks                         |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     kv_Bool kv_SetUpdateClocks(kv_Chip chip, kv_Bool turnOn);      
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  For chips of the first family: switches the update of the     |
  |  clocks on or off in the reconfiguration stream (bit 6 of the  |
  |  clock power-up byte). Nothing is added when the bit has the   |
  |  requested value already.                                      |
  |                                                                |
  \*--------------------------------------------------------------*/

#ifdef __cplusplus
}
#endif

#endif /* APICODE_H */
