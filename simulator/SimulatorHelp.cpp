/*
 * Turns a help context number into a help page and anchor, through two fixed contexts and a table
 * of waveform topics.
 */
#include "simulator/SimulatorHelp.h"

namespace {

constexpr const char* kGeneratorPage = "KD20_Signal_Generator.html";
constexpr unsigned kGeneratorTopics = 0x80000000u | (4001u << 16);

struct WaveformTopic {
    unsigned n;
    const char* anchor;
};

constexpr WaveformTopic kWaveformTopics[] = {
    {4072, "sine"},
    {4073, "square"},
    {4074, "triangle"},
    {4075, "sawtooth"},
    {4076, "pulse"},
    {4077, "datafile"},
    {4055, "sine-differential"},
    {4053, "square-differential"},
    {4056, "triangle-differential"},
    {4054, "sawtooth-differential"},
    {4058, "pulse-differential"},
    {4057, "datafile-differential"},
};

} // namespace

HelpTopic SimulatorHelpTopic(unsigned context) {
    if (context == 0x20000u + 1016u)
        return {"KD20_Simulation.html", "setup"};
    if (context == 0x20000u + 4001u)
        return {kGeneratorPage, ""};
    // The upper 16 bits select the generator and the lower 16 the waveform: 0x8FA10FE8 has 0xFE8 =
    // 4072 below, so "sine". An unlisted number leaves the loop and gets the empty topic.
    if ((context & 0xFFFF0000u) == kGeneratorTopics)
        for (const WaveformTopic& t : kWaveformTopics)
            if ((context & 0xFFFFu) == t.n)
                return {kGeneratorPage, t.anchor};
    return {};
}
