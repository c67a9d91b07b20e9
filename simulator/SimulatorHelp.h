// The pages of KD20's help (the folder "help/" beside the program) that the
// simulator's dialogs open with their Help buttons, by help context:
//   132088 (0x20000 + 1016)  "Setup Simulation"     KD20_Simulation.html#setup
//   135073 (0x20000 + 4001)  the signal generator   KD20_Signal_Generator.html
//   0x80000000 | 4001 << 16 | n, the generator's topic of a waveform and an
//   output mode (sigGen::GetHelpId)                 KD20_Signal_Generator.html#<anchor>
//       single-ended:  4072 sine, 4073 square, 4074 triangle, 4075 sawtooth,
//                      4076 pulse, 4077 datafile
//       differential:  4055 sine-differential, 4053 square-differential,
//                      4056 triangle-differential, 4054 sawtooth-differential,
//                      4058 pulse-differential, 4057 datafile-differential
#pragma once

#include <string>

struct HelpTopic {
    std::string page;   // "" when the context has no page
    std::string anchor; // "" the page's top
};

HelpTopic SimulatorHelpTopic(unsigned context);
