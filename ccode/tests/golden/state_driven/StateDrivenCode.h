#ifndef STATEDRIVENCODE_H
#define STATEDRIVENCODE_H

/********************************************************************\
*                 State-driven Dynamic Configuration                 *
*--------------------------------------------------------------------*
*                                                                    *
*  File:      StateDrivenCode.h                                      *
*  Circuit:   Example.kd2                                            *
*  Generated: March 02, 2021:  02:05 PM                              *
*  Version:   2.0.0 test build                                       *
*                                                                    *
\********************************************************************/

#ifdef __cplusplus
extern "C" {
#endif

/*##################################################################*\
#                                                                    #
#                        Data and Definitions                        #
#                                                                    #
\*##################################################################*/

/* Represents an 8 bit data type. */
#ifndef kv_Byte_DEFINED
#define kv_Byte_DEFINED
typedef unsigned char kv_Byte;
#endif

/* A type to represent a single State. */
typedef short         kv_State;

/* This structure contains all the information about a configuration  
of a chip */                                                        
typedef struct kv_stateConfigInfo
{
   /* The configuration data. */                                       
   const kv_Byte* data;

   /* Total byte count in the configuration data. */                   
   short length;

} kv_stateConfigInfo;

/* Define all StateID's */                                          
#define kv_Idle_Primary                0         /* "Idle" */
#define kv_Idle_to_Run                 0         /* "Idle to Run" */
#define kv_State_1                     1         /* "State" */

/* Count of states with initial primary configurations. */          
#define kv_statePrimaryCount           1

/* Count of state transitions. */                                   
#define kv_stateTransitionCount        2

/* Configuration Data*/
extern const kv_Byte kv_Idle_Primary_Data[];
extern const kv_Byte kv_Idle_to_Run_Data[];
extern const kv_Byte kv_State_Data[];

/* Maps states with primary configurations to the configuration data.  
*/                                                                  
extern const kv_stateConfigInfo kv_statePrimaryData[kv_statePrimaryCount];

/* Maps each stateID to its transition data. */                     
extern const kv_stateConfigInfo kv_stateTransitionData[kv_stateTransitionCount];

/*##################################################################*\
#                                                                    #
#                             Functions                              #
#                                                                    #
\*##################################################################*/

  /*--------------------------------------------------------------*\
  |                      GetStatePrimaryData                       |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     const kv_Byte* kv_GetStatePrimaryData(kv_State stateID, int* count); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the primary configuration data for the state. The   |
  |  returned data begins with the synch byte and ends with the    |
  |  last error byte. There are no pad bytes included. The number  |
  |  of bytes in the configuration data is set in count.           |
  |                                                                |
  \*--------------------------------------------------------------*/

  /*--------------------------------------------------------------*\
  |                     GetStateTransitionData                     |
  +----------------------------------------------------------------+
  |                                                                |
  |  Function Declaration                                          |
  \*  ------------------------------                              */
     const kv_Byte* kv_GetStateTransitionData(kv_State stateID, int* count); 
  /*                                                              *\
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Retrieves the transition data for the state. The returned     |
  |  data begins with the synch byte and ends with the last error  |
  |  byte. There are no pad bytes included. The number of bytes in |
  |  the configuration data is set in count.                       |
  |                                                                |
  \*--------------------------------------------------------------*/

#ifdef __cplusplus
}
#endif

#endif /* STATEDRIVENCODE_H */
