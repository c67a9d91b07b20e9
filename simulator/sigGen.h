// sigGen: the signal generator that every signal-source probe owns, and the
// model of its settings dialog ("Signal Generator Control").
//
// During a run the probe asks GetValue for the voltage at a simulation time:
// a sine, square, triangle, sawtooth or pulse waveform, or the samples of a
// signal data file (SignalDataFile.h) interpolated in time. The output is
// single-ended (one value) or differential (a positive and a negative terminal
// around the common-mode offset). The settings are public: the probe's saved
// block and the automation read and write them directly.
//
// Units: times in seconds, frequencies in hertz, phases in degrees, the duty
// cycle in percent, voltages in volts.
//
// The dialog's rules live here (the Qt dialog of simulator/ui shows them):
// the copies taken when the dialog opens and put back by Cancel, the checks of
// each field with their messages, the layout of the parameter groups, OK with
// a data file that has to load. A data file that fails to load while a circuit
// is read (fallback type 0) is reported through SimulatorHooks (the program
// tells the user and opens the generator's settings).
//
// Not for use from several threads: GetValue keeps an evaluation cache.
#pragma once

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "simulator/SignalDataFile.h"

class sProbe;

class sigGen {
public:
    enum WaveformType : int {
        kNoWaveform = 0,
        kDataFile = 1,
        kPulse = 2,
        kSawtooth = 3,
        kSine = 4,
        kSquare = 5,
        kTriangle = 6,
    };

    // Control ids of the dialog (resource 4001).
    enum Control : int {
        kAmplitudeEdit = 4002,
        kDcOffsetEdit = 4003,
        kFrequencyEdit = 4005,
        kBrowseButton = 4006,
        kPulseDelayEdit = 4007,
        kDutyCycleEdit = 4009,
        kFileNameEdit = 4011,
        kPulseWidthEdit = 4080,
        kCommonModeEdit = 4081,
        kDifferentialRadio = 4087,
        kSingleEndedRadio = 4088,
        kPhaseEdit = 4089,
        kPulsePeriodEdit = 4092,
        kPictureControl = 4094,
        kSquareButton = 4053,
        kSawtoothButton = 4054,
        kSineButton = 4055,
        kTriangleButton = 4056,
        kDataFileButton = 4057,
        kPulseButton = 4058,
    };
    // Parameter groups of the "Signal Data" frame and the six places they take.
    enum Group : int {
        kAmplitudeGroup,
        kDcOffsetGroup,
        kFrequencyGroup,
        kPhaseGroup,
        kCommonModeGroup,
        kDutyCycleGroup,
        kPulseDelayGroup,
        kPulseWidthGroup,
        kPulsePeriodGroup,
        kFileNameGroup,
        kGroupCount
    };
    enum Slot : int {
        kPosition1 = 4026, // first row, left
        kPosition2 = 4039, // first row, right
        kPosition3 = 4040, // second row, left
        kPosition4 = 4041, // second row, right
        kPosition5 = 4115, // third row, left
        kPosition6 = 4114, // third row, right
    };

    sigGen();

    // ---- the settings ------------------------------------------------------
    int waveformType = kSine;
    bool differential = true;
    double amplitude = 1.0;        // V, peak
    double dutyCycle = 50.0;       // percent
    double frequency = 20000.0;    // Hz
    double dcOffset = 0.0;         // V ("Differential Offset" when differential)
    double commonModeOffset = 2.0; // V
    double phase = 0.0;            // degrees
    double pulseDelay = 0.0;       // s
    double pulsePeriod = 0.0;      // s
    double pulseWidth = 0.0;       // s
    std::string dataFilePath;
    std::string dataFileTitle;
    // The part-number type of the chip the probe is connected to.
    int chipType = 2;
    // Enables the "Differential" radio (the probe sets it before the dialog).
    bool differentialAllowed = true;
    // The probe's picture faces the other way (set by the probe).
    bool mirroredPicture = false;
    // The probe that owns the generator (set by the probe; may be null).
    sProbe* owner = nullptr;

    // ---- values --------------------------------------------------------------
    // The output at time t for the positive or the negative terminal. The
    // waveform is evaluated once per time (both terminals and every contact
    // asking at that time share it); a time of 0 or a time before the last one
    // starts afresh.
    double GetValue(double t, bool positive);
    // The waveform's value at t without the output mode (uses the pulse and
    // data-file state as GetValue does).
    double WaveformValue(double t);
    // The position within the period after advancing by the phase.
    double GetPhaseTime(double t) const;

    // ---- modes -----------------------------------------------------------------
    // Shifts the offset when the mode changes, then sets it.
    void SetDifferential(bool on);
    // The chip's mid-level (1.5 V second family, 2.0 V otherwise): toward
    // differential dcOffset falls by it, toward single-ended it rises.
    void ShiftOffsetForMode(bool toDifferential);
    // After the probe set chipType: the common-mode offset (and its saved copy)
    // is the chip's mid-level; single-ended, the DC offset too.
    void ApplyChipDefaults();
    double MidLevel() const;

    // ---- data files ------------------------------------------------------------
    // Takes the path; for a data-file generator loads it. A failure discards
    // the data; with a fallback type other than 0 the waveform becomes that
    // type, with 0 the generator waits for a reload and the failure is
    // reported (SimulatorHooks::dataFileNotLoaded). The result is whether the
    // file loaded (false when the waveform is not a data file).
    bool SetDataFile(const std::string& path, int fallbackType);
    // Reads the data file by its extension ("WAV" upper-cased: a WAV file,
    // anything else: text). The reader's result; dataScaled follows the form.
    bool LoadDataFile(const std::string& extension);
    // Takes the path without reading the file (a circuit being read: its run
    // loads the file, SignalFileSources.h); whether the data are scaled
    // follows the extension.
    void SetDataFilePath(const std::string& path);
    // The samples a run loaded (shared with the other generators of the same
    // file) and whether they are scaled (a WAV file).
    void SetData(std::shared_ptr<const SignalPoints> points, bool scaled);
    // The three characters after the last period of the title, upper-cased;
    // three blanks without a period or when it is the last character.
    static std::string ExtensionOf(const std::string& title);
    // The file name without its folders.
    static std::string FileTitleOf(const std::string& path);
    void DiscardData();
    bool HasData() const { return data && !data->empty(); }
    const SignalPoints& GetData() const;
    bool IsDataScaled() const { return dataScaled; }
    bool NeedsDataReload() const { return needsDataReload; }
    void SetNeedsDataReload(bool on) { needsDataReload = on; }
    const std::string& GetDataFilePath() const { return dataFilePath; }
    // The data's read position back to the start.
    void RewindData() { readPosition = 0; }

    // ---- pictures and texts ----------------------------------------------------
    // The bitmap id by waveform, mode and mirroring (0 for another waveform).
    int GetPictureId() const;
    static int PictureIdOf(int waveformType, bool differential, bool mirrored);
    // The settings as tool-tip text.
    std::string GetDescription() const;
    // The generator's help topic: 0x80000000 | 4001 << 16 | n.
    unsigned GetHelpId() const;

    // ---- the dialog's rules ----------------------------------------------------
    // When the dialog opens: the copies that Cancel puts back.
    void SaveCopies();
    // Cancel: the copies back (no offset shift); a data-file generator whose
    // data were loaded loads its earlier file again, else waits for a reload;
    // one whose file was not read yet leaves it to the run.
    void RestoreCopies();
    // OK: a data-file generator that must reload its file tries it (fallback
    // 1); false with the "Signal Generator Load Error" message when that
    // fails (the dialog stays open). Then the data rewind.
    bool AcceptDataFile();
    // The check of one field's new value; the message (empty: accepted). The
    // pulse timing is checked with the other pulse fields as they are.
    std::string CheckField(int control, double value) const;
    // The edit's text of a value: FormatWithUnitPrefix with 5 digits, joined.
    static std::string FieldText(double value);
    // The field of an edit control (null for another control).
    double* FieldOf(int control);
    // The layout of the parameter groups: visibility and place of each group.
    struct Layout {
        std::array<bool, kGroupCount> visible{};
        std::array<int, kGroupCount> slot{};
        bool okEnabled = false;
        bool thirdRowUsed = false; // the "Signal Data" frame ends below row 3
        bool differentialEnabled = true;
        std::string dcOffsetCaption;
        std::string dcOffsetTip;
    };
    Layout GetLayout() const;
    // The waveform of a waveform button (0 for another control).
    static int WaveformOfButton(int control);
    static int ButtonOfWaveform(int waveformType);
    // A waveform button pressed: the type taken, no reload pending.
    void SelectWaveform(int type);

private:
    double SineValue(double ts) const;
    double SquareValue(double ts) const;
    double TriangleValue(double ts) const;
    double SawtoothValue(double ts) const;
    double PulseValue(double t);
    double GetDataValue(double t);

    std::shared_ptr<const SignalPoints> data;
    bool dataScaled = false;
    bool needsDataReload = false;
    // Evaluation state of a run.
    double lastTime = -0.1, lastValue = 0.0;
    double pulsePrevTime = 0.0;
    std::size_t readPosition = 0; // next pair to read; 0: at the start
    double prevTime = 0, prevValue = 0, nextTime = 0, nextValue = 0;
    double lastDataTime = 0;
    // GetPhaseTime's advance (s) and period (s) for the phase and frequency they were
    // worked out for, and the whole periods before the time it was last asked for.
    struct PhaseTime {
        double phase = std::nan(""), frequency = std::nan(""), advance = 0, period = 0;
        double periods = 0;
        bool fused = false; // the machine has the fused multiply-add
    };
    mutable PhaseTime phaseTime;

    struct Copies {
        int waveformType;
        bool differential;
        double amplitude, dutyCycle, frequency, dcOffset, commonModeOffset, phase;
        double pulseDelay, pulsePeriod, pulseWidth;
        bool needsDataReload;
        std::string dataFilePath, dataFileTitle;
        bool hadData;
    };
    Copies copies{};
};
