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
  |  Comp1               kv_ChipB_Comp1      kv_ChipB              |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_SetHysteresis(kv_CAM cam, kv_Bool on)
     {
        kv_SetNimbComparator(cam, kv_TestLibrary_TestCCodeComparator_Comp, kv_ComparatorMask_NimbHysteresis,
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
  |  Comp1               kv_ChipB_Comp1      kv_ChipB              |
  |                                                                |
  \*--------------------------------------------------------------*/

     kv_Frequency kv_SetGain_4(kv_CAM cam, kv_Byte unused)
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
  |  Comp1               kv_ChipB_Comp1      kv_ChipB              |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_SetPolarity(kv_CAM cam, kv_Bool inverted)
     {
        kv_SetNimbComparator(cam, kv_TestLibrary_TestCCodeComparator_Comp, kv_ComparatorMask_NimbPolarity,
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
  |                          SetGainFixed                          |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets the gain with fixed-point arithmetic only (the gain is   |
  |  taken to 16.16 fixed point and back first).                   |
  |                                                                |
  |                                                                |
  |  Instance Name       cam                 chip                  |
  |  ------------------------------------------------------------  |
  |  Gain1               kv_ChipA_Gain1      kv_ChipA              |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_SetGainFixed(kv_CAM cam, double gain)
     {
        kv_Byte cin, cf;
        kv_Fixed scaled = kv_FixedMultiply(kv_FloatToFixed((float) gain),
                                                        kv_IntToFixed(1));
        kv_FixedChooseCapRatio(kv_FixedToFloat(scaled), &cin, &cf);
        kv_SetGain_1(cam, cin, cf);
     }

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
  |  Gain2               kv_ChipA_Gain2      kv_ChipA              |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_SetGainRatio(kv_CAM cam, double gain)
     {
        kv_Byte cin, cf;
        kv_ChooseCapRatio(gain, &cin, &cf);
        kv_SetGain_1(cam, cin, cf);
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
  |  Gain2               kv_ChipA_Gain2      kv_ChipA              |
  |                                                                |
  \*--------------------------------------------------------------*|

     void kv_SetGainRatio(kv_CAM cam, double gain)
     {
        NOTE:  This is inside a comment.  The actual implementation
               of this function is located above.
     }

   ///////////////////////////////////////////////////////////////  \
 |             Required Functions For TestCCodeGain.cam             |
 \*////////////////////////////////////////////////////////////////*/

   /*------------------------------------------------------------*\
     Sets the gain to the ratio cin / cf of the input and the       
     feedback capacitor.                                            
   \*------------------------------------------------------------*/
     void kv_SetGain_1(kv_CAM cam, kv_Byte cin, kv_Byte cf)
     {
        kv_SetCapValue(cam, kv_TestLibrary_TestCCodeGain_Cin, cin);
        kv_SetCapValue(cam, kv_TestLibrary_TestCCodeGain_Cf, cf);
     }


/*##################################################################*\
#                                                                    #
#                       TestCCodeInputCell.cam                       #
#                                                                    #
\*##################################################################*/

 /*================================================================*\
 )                              Input                               (
 \*================================================================*/

  /*--------------------------------------------------------------*\
  |                           SetFilter                            |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets the corner frequency code of the input filter.           |
  |                                                                |
  |                                                                |
  |  Instance Name       cam                 chip                  |
  |  ------------------------------------------------------------  |
  |  InputCell1          kv_ChipA_InputCell1 kv_ChipA              |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_SetFilter(kv_CAM cam, kv_Byte code)
     {
        kv_SetIOFilterFrequency(cam, kv_TestLibrary_TestCCodeInputCell_IOCell, code);
     }

  /*--------------------------------------------------------------*\
  |                            SetGain                             |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets the gain code (0 to 7) of the input cell.                |
  |                                                                |
  |                                                                |
  |  Instance Name       cam                 chip                  |
  |  ------------------------------------------------------------  |
  |  InputCell1          kv_ChipA_InputCell1 kv_ChipA              |
  |                                                                |
  \*--------------------------------------------------------------*/

     void kv_SetGain_2(kv_CAM cam, kv_Byte gain)
     {
        kv_SetInputGain(cam, kv_TestLibrary_TestCCodeInputCell_IOCell, gain);
     }

 /*================================================================*\
 )                              Setup                               (
 \*================================================================*/

  /*--------------------------------------------------------------*\
  |                           SetFilter                            |
  +----------------------------------------------------------------+
  |                                                                |
  |  Description                                                   |
  |  ------------------------------                                |
  |  Sets the corner frequency code of the input filter.           |
  |                                                                |
  |                                                                |
  |  Instance Name       cam                 chip                  |
  |  ------------------------------------------------------------  |
  |  InputCell1          kv_ChipA_InputCell1 kv_ChipA              |
  |                                                                |
  \*--------------------------------------------------------------*|

     void kv_SetFilter(kv_CAM cam, kv_Byte code)
     {
        NOTE:  This is inside a comment.  The actual implementation
               of this function is located above.
     }


  \*~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ */
