#include "StateDrivenCode.h"

/********************************************************************\
*                 State-driven Dynamic Configuration                 *
*--------------------------------------------------------------------*
*                                                                    *
*  File:      StateDrivenCode.c                                      *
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

/********************************************************************\
 *                        Configuration Data                        * 
\********************************************************************/

const kv_Byte kv_Idle_Primary_Data[] = 
{
   /* The header for the configuration stream */
   0xD5, /* Synch     */
   0xB7, /* JTAG0     */
   0x22, /* JTAG1     */
   0x00, /* JTAG2     */
   0x30, /* JTAG3     */
   0x01, /* Address1  */
   0x05, /* Control   */

   /* Start of data block */
   0x84, /* Byte address:  4 */
   0x02, /* Bank address:  2 */
   0x02, /* Byte count:    2 */

   /* Data bytes for block */
   0x11,  0x22,  

   /* Check Byte: Inverse Synch */
   0x2A
};

const kv_Byte kv_Idle_to_Run_Data[] = 
{
   /* The header for the configuration stream */
   0xD5, /* Synch     */
   0x01, /* Address1  */
   0x05, /* Control   */

   /* Start of data block */
   0x85, /* Byte address:  5 */
   0x02, /* Bank address:  2 */
   0x01, /* Byte count:    1 */

   /* Data bytes for block */
   0x33,  

   /* Check Byte: Inverse Synch */
   0x2A
};

const kv_Byte kv_State_Data[] = 
{
   /* The header for the configuration stream */
   0xD5, /* Synch     */
   0x01, /* Address1  */
   0x05, /* Control   */

   /* Start of data block */
   0x84, /* Byte address:  4 */
   0x02, /* Bank address:  2 */
   0x02, /* Byte count:    2 */

   /* Data bytes for block */
   0x11,  0x22,  

   /* Check Byte: Inverse Synch */
   0x2A
};

/* Maps states with primary configurations to the configuration data.  
*/                                                                  
const kv_stateConfigInfo kv_statePrimaryData[kv_statePrimaryCount] =
{
   /* Idle */
   {
      kv_Idle_Primary_Data,         /* data */
      13                            /* length */
   }
};

/* Maps each stateID to its transition data. */                     
const kv_stateConfigInfo kv_stateTransitionData[kv_stateTransitionCount] =
{
   /* Idle to Run */
   {
      kv_Idle_to_Run_Data,          /* data */
      8,                            /* length */
   },

   /* State */
   {
      kv_State_Data,                /* data */
      9                             /* length */
   }
};

/*##################################################################*\
#                                                                    #
#                             Functions                              #
#                                                                    #
\*##################################################################*/

  /*--------------------------------------------------------------*\
  |                      GetStatePrimaryData                       |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the primary configuration data for the state. The   |
  |  returned data begins with the synch byte and ends with the    |
  |  last error byte. There are no pad bytes included. The number  |
  |  of bytes in the configuration data is set in count.           |
  |                                                                |
  \*--------------------------------------------------------------*/

     const kv_Byte* kv_GetStatePrimaryData(kv_State stateID, int* count)
     {
        /* Set how long it is */
        *count = kv_statePrimaryData[stateID].length;
  
        /* Return the pointer to the configuration data */
        return kv_statePrimaryData[stateID].data;
     }

  /*--------------------------------------------------------------*\
  |                     GetStateTransitionData                     |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the transition data for the state. The returned     |
  |  data begins with the synch byte and ends with the last error  |
  |  byte. There are no pad bytes included. The number of bytes in |
  |  the configuration data is set in count.                       |
  |                                                                |
  \*--------------------------------------------------------------*/

     const kv_Byte* kv_GetStateTransitionData(kv_State stateID, int* count)
     {
        /* Set how long it is */
        *count = kv_stateTransitionData[stateID].length;
  
        /* Return the pointer to the configuration data */
        return kv_stateTransitionData[stateID].data;
     }

