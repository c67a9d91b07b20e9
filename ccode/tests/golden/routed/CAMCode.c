#include "CAMCode.h"

/********************************************************************\
*                      KorvaneDesigner2 C Code                       *
*--------------------------------------------------------------------*
*                                                                    *
*  File:      CAMCode.c                                              *
*  Circuit:   Example.kd2                                            *
*  Generated: March 02, 2021:  02:05 PM                              *
*  Version:   2.0.0 test build                                       *
*                                                                    *
\********************************************************************/

/*##################################################################*\
#                                                                    #
#                      TestCCodeComparator.cam                       #
#                                                                    #
\*##################################################################*/

 /*================================================================*\
 )                            Hysteresis                            (
 \*================================================================*/

  /*--------------------------------------------------------------*\
  |                         SetHysteresis                          |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Switches the hysteresis of the comparator on or off.          |
  |                                                                |
  |                                                                |
  |  Instance Name       cam                 chip                  |
  |  ------------------------------------------------------------  |
  |  Comp1               kv_Dyn2_Comp1       kv_Dyn2               |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_SetHysteresis(kv_CAM cam, kv_Bool on)
     {
        kv_SetNimbComparator(cam, kv_data_TestCCodeComparator_Comp, kv_ComparatorMask_NimbHysteresis,
                                   on ? kv_Comparator_Hyst_On : kv_Comparator_Hyst_Off);
     }

 /*================================================================*\
 )                             Polarity                             (
 \*================================================================*/

  /*--------------------------------------------------------------*\
  |                            SetGain                             |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Shares its name with a function of another CAM type; reports  |
  |  the clock.                                                    |
  |                                                                |
  |                                                                |
  |  Instance Name       cam                 chip                  |
  |  ------------------------------------------------------------  |
  |  Comp1               kv_Dyn2_Comp1       kv_Dyn2               |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Frequency kv_SetGain_2(kv_CAM cam, kv_Byte unused)
     {
        (void) unused;
        return kv_GetNimbClockFrequency(cam, kv_CAMClock_ClockA);
     }

  /*--------------------------------------------------------------*\
  |                          SetPolarity                           |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets the polarity of the comparator's output.                 |
  |                                                                |
  |                                                                |
  |  Instance Name       cam                 chip                  |
  |  ------------------------------------------------------------  |
  |  Comp1               kv_Dyn2_Comp1       kv_Dyn2               |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_SetPolarity(kv_CAM cam, kv_Bool inverted)
     {
        kv_SetNimbComparator(cam, kv_data_TestCCodeComparator_Comp, kv_ComparatorMask_NimbPolarity,
                                   inverted ? kv_Comparator_Nimb_Inverted : kv_Comparator_Nimb_Noninverted);
     }


/*##################################################################*\
#                                                                    #
#                         TestCCodeGain.cam                          #
#                                                                    #
\*##################################################################*/

 /*================================================================*\
 )                           Gain control                           (
 \*================================================================*/

  /*--------------------------------------------------------------*\
  |                          SetGainRatio                          |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets the gain to the capacitor ratio closest to the value     |
  |  given.                                                        |
  |                                                                |
  |                                                                |
  |  Instance Name       cam                 chip                  |
  |  ------------------------------------------------------------  |
  |  Gain1               kv_Dyn1_Gain1       kv_Dyn1               |
  |  Gain2               kv_Dyn1_Gain2       kv_Dyn1               |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_SetGainRatio(kv_CAM cam, double gain)
     {
        kv_Byte cin, cf;
        kv_ChooseCapRatio(gain, &cin, &cf);
        kv_SetGain_1(cam, cin, cf);
     }

  /*--------------------------------------------------------------*\
  |                            SetGain                             |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets the gain to the ratio cin / cf of the input and the      |
  |  feedback capacitor.                                           |
  |                                                                |
  |                                                                |
  |  Instance Name       cam                 chip                  |
  |  ------------------------------------------------------------  |
  |  Gain1               kv_Dyn1_Gain1       kv_Dyn1               |
  |  Gain2               kv_Dyn1_Gain2       kv_Dyn1               |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_SetGain_1(kv_CAM cam, kv_Byte cin, kv_Byte cf)
     {
        kv_SetCapValue(cam, kv_data_TestCCodeGain_Cin, cin);
        kv_SetCapValue(cam, kv_data_TestCCodeGain_Cf, cf);
     }

 /*================================================================*\
 )                             Presets                              (
 \*================================================================*/

  /*--------------------------------------------------------------*\
  |                          SetGainRatio                          |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets the gain to the capacitor ratio closest to the value     |
  |  given.                                                        |
  |                                                                |
  |                                                                |
  |  Instance Name       cam                 chip                  |
  |  ------------------------------------------------------------  |
  |  Gain1               kv_Dyn1_Gain1       kv_Dyn1               |
  |  Gain2               kv_Dyn1_Gain2       kv_Dyn1               |
  |                                                                |
  \*--------------------------------------------------------------*|

     void kv_SetGainRatio(kv_CAM cam, double gain)
     {
        NOTE:  This is inside a comment.  The actual implementation
               of this function is located above.
     }

   ================================================================*\
 )                           Sample rate                            (
 \*================================================================*/

  /*--------------------------------------------------------------*\
  |                         GetSampleRate                          |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  The frequency in Hz at which the stage samples its input.     |
  |                                                                |
  |                                                                |
  |  Instance Name       cam                 chip                  |
  |  ------------------------------------------------------------  |
  |  Gain1               kv_Dyn1_Gain1       kv_Dyn1               |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Frequency kv_GetSampleRate(kv_CAM cam)
     {
        return kv_GetClockFrequency(cam, kv_CAMClock_ClockA);
     }


