// SimulatorHooks: what the simulator's model code asks of the program's
// windows, as functions that the program installs (Singleton<SimulatorHooks>).
// Every member may be empty; the defaults are what a run without windows
// needs (a driver, a test):
//
//   dataFileNotLoaded  a data-file generator whose file did not load while a
//                      circuit was read; the program tells the user ("Signal
//                      Generator Load Error") and opens the generator's
//                      settings. None: the warning goes to the message sink.
//   tracesStale        the circuit changed since the last simulation; the
//                      program rebuilds the oscilloscope's traces from the
//                      stored samples (command 33108). None: nothing.
//   runGeneratorDialog the generator's settings dialog, modal (the probe's
//                      command 33109). None: the settings stay as they are.
//   scopeChanged       the oscilloscope's channels or scales changed; its
//                      window repaints (or draws the newest segments during a
//                      live run). None: nothing.
#pragma once

#include <functional>
#include <string>

class sigGen;
class sProbe;

struct SimulatorHooks {
    std::function<void(sProbe* probe, sigGen& generator)> dataFileNotLoaded;
    std::function<void()> tracesStale;
    std::function<void(sProbe& probe)> runGeneratorDialog;
    // full: the traces and scales changed; otherwise only samples were added.
    std::function<void(bool full)> scopeChanged;
};

// The warning about a generator's data file that did not load ("Signal
// Generator Load Error"), through the message sink.
void ShowSignalGeneratorLoadError(const std::string& path);
