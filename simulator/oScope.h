// oScope: the four-channel oscilloscope that shows what the oscilloscope
// probes record, as model code (the process-wide Singleton<oScope>). Its
// window (simulator/ui/oScopeWindow) shows this state and forwards the user's
// actions to the handlers below; it draws each channel's polyline (points in
// display pixels, built here) on the plot base.
//
// The simulation driver clears it, tells it the time step and, through the
// probes, adds one sample per probe and step. The user pans and zooms the
// recorded traces, reads values under a time cursor, shifts traces vertically
// and exports the samples as a comma-separated file. After a change of the
// circuit the traces are stale and a warning is painted over them until the
// next run.
//
// Times inside the oscilloscope are in milliseconds, values in volts, display
// positions in pixels (row 0 at the top). Channels are numbered 1 to 4; the
// arrays have five entries of which index 0 is never used. Wherever a value is
// rounded, halves go away from zero.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Geometry.h"

// One row of the volts-per-division or time-per-division table.
struct ScopeScale {
    const char* label; // as the label edit shows it (some end in a blank)
    double value;      // volts, or milliseconds
};

class oScopeChannel {
public:
    static constexpr std::size_t kSampleBlock = 256; // floats per growth step (1024 bytes)

    oScopeChannel();

    // Appends the value; "Out of memory!\n" and 0 when it cannot be stored.
    int AddSample(float value) {
        if (samples.size() < samples.capacity()) {
            samples.push_back(value); // within the run's reservation, as a rule
            return 1;
        }
        return AddSampleGrowing(value);
    }
    // Room for that many samples, so that adding them never moves the array;
    // false (nothing changed) when the memory cannot be had.
    bool Reserve(std::size_t count);
    // The sample at min(i, count - 1); 0 without samples.
    float GetSample(std::size_t i) const;
    void ClearSamples();
    // The samples, as many AddSample calls of the values would make them (0 when memory ran
    // out: the channel is then empty).
    int SetSamples(const double* values, std::size_t count);
    std::size_t GetSampleCount() const { return samples.size(); }
    const std::vector<float>& GetSamples() const { return samples; }
    double GetDuration() const { return msPerSample * static_cast<double>(samples.size()); }

    // Point capacity 2 x w, the points emptied.
    void SetWidth(int w);
    void SetColor(std::uint32_t colour) { this->colour = colour; }
    std::uint32_t GetColor() const { return colour; }
    void SetTimePerSample(double ms) { msPerSample = ms, dirty = true; }
    void SetStartTime(double ms) { startMs = ms, dirty = true; }
    void SetTimePerPixel(double ms) { msPerPixel = ms, dirty = true; }
    void SetPixelsPerVolt(double p) { pixelsPerVolt = p, dirty = true; }
    void SetZeroLevel(double y) { zeroLevelY = y, dirty = true; }
    double GetTimePerSample() const { return msPerSample; }
    double GetTimePerPixel() const { return msPerPixel; }
    double GetStartTime() const { return startMs; }
    double GetZeroLevel() const { return zeroLevelY; }
    double GetPixelsPerVolt() const { return pixelsPerVolt; }

    // Whether there are more samples than one pixel column covers (a trace
    // is drawn only then).
    bool IsDrawable() const;
    // The polyline of the samples from the display's left edge: one point per
    // column, or the column's highest and lowest value when a column covers
    // more than two samples (one point when they are equal).
    void BuildPoints();
    // The live form: continues at nextColumn, a column's sample rounded;
    // returns whether a new segment is pending (lastSegment).
    bool ExtendPoints();
    // Drawn once in full: the polyline is built and marked drawn; the live
    // drawing starts again at column 0. False when there is too little to draw.
    bool Draw();
    // Appends one sample's worth of live trace; true when a segment is new.
    bool DrawIncremental();
    void Erase() { drawn = false; }
    bool IsDrawnFlag() const { return drawn; }
    const std::vector<IPoint>& GetPoints() const { return points; }
    std::size_t GetPointCount() const { return pointCount; }
    std::size_t GetCapacity() const { return capacity; }
    bool IsDirty() const { return dirty; }

    // The value under column x ("" beyond the last sample).
    std::string GetReadout(int x) const;
    // "%7.2f mV" below 0.5 V in magnitude, else "%7.2f  V".
    static std::string FormatVoltage(double v);

private:
    void AddPoint(long x, double value);
    void AddColumn(long x, std::size_t k, long n, bool envelope);

    std::uint32_t colour = 0xFFFFFF; // 0x00BBGGRR
    std::vector<float> samples;
    int AddSampleGrowing(float value);
    double msPerSample = 0.0005;
    double msPerPixel = 0.0005;
    double startMs = 0;
    double zeroLevelY = 150.5;
    double pixelsPerVolt = 37.0;
    std::vector<IPoint> points;
    std::size_t capacity = 802;
    std::size_t pointCount = 0;
    std::size_t nextColumn = 0;
    std::array<IPoint, 2> lastSegment{};
    bool segmentPending = false;
    bool drawn = false;
    bool dirty = false;
};

class oScope {
public:
    static constexpr int kChannels = 4;
    static constexpr int kVoltsDivisions = 13; // table rows 0..12
    static constexpr int kTimeDivisions = 30;  // table rows 0..29
    static constexpr int kDefaultDivIndex = 9;
    static constexpr int kPositionLimit = 999;
    // Cursor resources.
    static constexpr int kCursorInvisible = 1014;
    static constexpr int kCursorHand = 1015;
    static constexpr int kCursorSimulation = 1177;
    static constexpr int kCursorArrow = 0;

    static const std::array<ScopeScale, kVoltsDivisions>& VoltsTable();
    static const std::array<ScopeScale, kTimeDivisions>& TimeTable();
    static std::uint32_t ChannelColour(int n);
    static constexpr std::uint32_t kGridColour = 0x666666;   // RGB(102, 102, 102)
    static constexpr std::uint32_t kCursorColour = 0x0000FF; // RGB(255, 0, 0)
    static constexpr const char* kStaleLine1 =
        "Circuit has been modified since simulation. Traces may";
    static constexpr const char* kStaleLine2 =
        "be missing and/or invalid until simulation is re-run.";

    oScope();

    // ---- what the simulator and the view call ------------------------------
    // Appends a sample to channel 1..4 (0 and nothing stored for another
    // number); in a live run the newest segment is drawn.
    int AddChannelSample(int n, double value) {
        if (n < 1 || n > kChannels)
            return 0;
        const int stored = channel[n].AddSample(static_cast<float>(value));
        if (stored && realTimeDisplay && initialised)
            DrawNewest(n);
        return stored;
    }
    // Room for that many samples in the channel (oScopeChannel::Reserve).
    bool ReserveChannelSamples(int channel, std::size_t count);
    void ClearAllChannels();
    // Each channel's time per sample = step (s) x 1000.
    void SetTimeScale(double stepSeconds);
    // The scales of the four channels and the time axis again; the window
    // repaints.
    void RefreshTraces();
    // True: the circuit changed (the program rebuilds the traces); false: a
    // run begins.
    void SetTracesStale(bool stale);
    bool AreTracesStale() const { return staleTraces; }
    void EnableChannel(int channel);
    void DisableChannel(int channel);
    void ShowSimulationCursor() { SetClassCursor(kCursorSimulation); }
    void ShowArrowCursor() { SetClassCursor(kCursorArrow); }
    void SetClassCursor(int cursor);
    int GetClassCursor() const { return currentCursorId; }
    // "Oscilloscope - " and the document title.
    void UpdateCaption(const std::string& documentTitle);
    const std::string& GetCaption() const { return caption; }
    // Samples arriving during a run are drawn at once (the view's
    // RealTimeOscopeDisplay).
    void SetRealTimeDisplay(bool on) { realTimeDisplay = on; }
    bool IsRealTimeDisplay() const { return realTimeDisplay; }

    // ---- display geometry (set by the window) -------------------------------
    // The display's client size in pixels; divisions, centre and channel
    // widths follow. At the first call (the dialog's initialisation) the
    // cursor goes to mid-screen; later the cursor keeps its time.
    void SetDisplaySize(int width, int height);
    bool IsInitialised() const { return initialised; }
    int GetDisplayWidth() const { return displayWidth; }
    int GetDisplayHeight() const { return displayHeight; }
    int GetDivV() const { return divV; }
    int GetDivH() const { return divH; }

    // ---- the controls' handlers ----------------------------------------------
    void SetVoltsDivIndex(int channel, int index);
    void SetPosition(int channel, int position);
    void SetTimeDivIndex(int index);
    void SetStartDivisions(int divisions);
    // Trackbar scroll codes: line left/right, page left/right, thumb track,
    // left end, right end, thumb position, end of tracking.
    enum PanCode {
        kLineLeft,
        kLineRight,
        kPageLeft,
        kPageRight,
        kThumbTrack,
        kTop,
        kBottom,
        kThumbPosition,
        kEndScroll
    };
    void Pan(PanCode code, int trackPosition = 0);
    // A channel button pressed or released (only an enabled button toggles).
    void SetChannelPressed(int channel, bool pressed);
    void SetGrid(bool on) { gridOn = on; }
    void SetCursor(bool on);
    // The time cursor at column x; readouts and time text follow.
    void SetCursorPosition(int x, bool hideMouse);

    // Mouse on the display (pixels relative to its top-left).
    void MouseDown(int x, int y);
    void MouseMove(int x, int y, bool leftButton);
    void MouseUp();
    // The channel whose pressed trace passes within 2 pixels of the point,
    // searched in channel order; 0 for none.
    int HitTest(int x, int y) const;

    // ---- state read by the window ----------------------------------------------
    const oScopeChannel& Channel(int n) const { return channel[n]; }
    oScopeChannel& Channel(int n) { return channel[n]; }
    bool IsChannelEnabled(int n) const { return channelEnabled[n]; }
    bool IsChannelPressed(int n) const { return channelPressed[n]; }
    bool IsGridOn() const { return gridOn; }
    bool IsCursorOn() const { return cursorOn; }
    int GetCursorX() const { return cursorX; }
    int GetTimeDivIndex() const { return timeDivIndex; }
    int GetStartDivisions() const { return startDivisions; }
    int GetSliderPosition() const { return sliderPosition; }
    int GetVoltsDivIndex(int n) const { return voltsDivIndex[n]; }
    int GetPosition(int n) const { return position[n]; }
    int GetDragChannel() const { return dragChannel; }
    const std::string& GetTimeDivText() const { return timeDivText; }
    const std::string& GetVoltsDivText(int n) const { return voltsDivText[n]; }
    const std::string& GetReadoutText(int n) const { return readoutText[n]; }
    const std::string& GetStartText() const { return startText; }
    const std::string& GetEndText() const { return endText; }
    const std::string& GetTimeText() const { return timeText; }
    int GetTrackbarMax() const { return trackbarMax; }
    int GetTimeSpinMax() const { return timeSpinMax; }
    double GetStartMs() const { return startMs; }
    double GetMsPerPixel() const { return msPerPixel; }

    // "%8.3f us" below 0.5 ms, "%8.3f ms" below 500 ms, else "%8.3f s".
    static std::string FormatTime(double ms);

    // ---- export ------------------------------------------------------------------
    // The comma-separated text of the drawn channels: a header line, then one
    // row per completed step (time i x stepSeconds, each channel's sample i or
    // its last one), the numbers in the C locale whatever the process's; every
    // line ends in CR LF.
    std::string BuildCsv(long long completedSteps, double stepSeconds) const;
    // The same text of the given channels (1..4) whether shown or not.
    std::string BuildCsvOf(const std::vector<int>& channels, long long completedSteps,
                           double stepSeconds) const;
    // Writes it (atomically); the message "Error in writing simulation data
    // file '%s'\n\n%s" on failure, else empty.
    std::string SaveCsv(const std::string& path, long long completedSteps,
                        double stepSeconds) const;

    // Back to the state after construction (tests).
    void Reset();

private:
    void UpdateChannelScale(int n);
    void UpdateTimeScale();
    void DrawPressed(); // the pressed channels' polylines built again
    void Notify(bool full);
    void DrawNewest(int n); // the live trace's newest segment of channel n, if any

    std::array<oScopeChannel, kChannels + 1> channel;
    std::array<bool, kChannels + 1> channelEnabled{};
    std::array<bool, kChannels + 1> channelPressed{};
    std::array<int, kChannels + 1> voltsDivIndex{};
    std::array<int, kChannels + 1> position{};
    std::array<std::string, kChannels + 1> voltsDivText;
    std::array<std::string, kChannels + 1> readoutText;
    std::array<int, kChannels + 1> dragStartY{};
    std::array<int, kChannels + 1> dragStartPosition{};
    bool initialised = false;
    bool staleTraces = false;
    bool gridOn = true;
    bool cursorOn = false;
    bool realTimeDisplay = true;
    int timeDivIndex = kDefaultDivIndex;
    std::string timeDivText;
    int startDivisions = 0;
    int sliderPosition = 0;
    std::string startText, endText, timeText;
    int displayWidth = 0, displayHeight = 0;
    int divV = 0, divH = 0;
    double centreY = 0;
    double positionStep = 0;
    double msPerPixel = 0;
    double startMs = 0;
    double lastMaxDuration = 0;
    int lastTimeDivIndex = 0;
    int trackbarMax = 0;
    int timeSpinMax = 0;
    int cursorX = 0;
    int dragChannel = 0;
    int currentCursorId = -1;
    std::string caption = "Oscilloscope";
};
