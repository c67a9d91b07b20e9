/*
 * Keeps the sampled values of the oscilloscope's channels and turns them into pixel polylines,
 * readout texts and a CSV export. Volts and time tables supply the value of one division;
 * UpdateChannelScale and UpdateTimeScale turn it into each channel's zero level, pixels per volt,
 * milliseconds per pixel and start time, and the channel's Draw then builds points from its
 * samples with those numbers. Scales must therefore be current before a redraw, and they mean
 * nothing until SetDisplaySize has given the divisions a pixel size. Handlers for the controls and
 * the mouse change an index or position, rescale, redraw the pressed channels and call Notify,
 * which passes the change on through SimulatorHooks. Times inside are milliseconds; seconds appear
 * only at the interfaces for the simulation step.
 */
#include "simulator/oScope.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "foundation/CFormat.h"
#include "foundation/RtfMessage.h"
#include "foundation/Singleton.h"
#include "platform/AtomicFile.h"
#include "simulator/SimulatorHooks.h"

namespace {

long Round(double v) {
    return std::lround(v);
}

// Red goes in the low byte and blue in the third, so Rgb(102, 255, 255) is 0xFFFF66.
constexpr std::uint32_t Rgb(int r, int g, int b) {
    return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 |
           static_cast<std::uint32_t>(b) << 16;
}

// The distance of a point from a segment, in pixels.
double SegmentDistance(IPoint a, IPoint b, double x, double y) {
    const double dx = static_cast<double>(b.x - a.x), dy = static_cast<double>(b.y - a.y);
    const double len2 = dx * dx + dy * dy;
    // t is where the point projects onto the segment, 0 at a and 1 at b; the clamp makes points
    // beyond an end measure to that end. Two equal points would divide by zero, so t stays 0 and
    // the result is the distance to a, which HitTest relies on for the last point of a trace.
    double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = a.x + t * dx - x, py = a.y + t * dy - y;
    return std::sqrt(px * px + py * py);
}

} // namespace

// ---- tables ------------------------------------------------------------------

const std::array<ScopeScale, oScope::kVoltsDivisions>& oScope::VoltsTable() {
    static const std::array<ScopeScale, kVoltsDivisions> table = {{
        {"  1 mV", 0.001},
        {"  2 mV", 0.002},
        {"  5 mV", 0.005},
        {" 10 mV", 0.01},
        {" 20 mV", 0.02},
        {" 50 mV", 0.05},
        {"100 mV", 0.1},
        {"200 mV", 0.2},
        {"500 mV ", 0.5},
        {"1.0 V ", 1.0},
        {"2.0 V ", 2.0},
        {"5.0 V ", 5.0},
        {"10.0 V", 10.0},
    }};
    return table;
}

const std::array<ScopeScale, oScope::kTimeDivisions>& oScope::TimeTable() {
    // Values are milliseconds per division, so 10 ns is 0.00001. The order must stay ascending:
    // UpdateTimeScale takes the first entry that is large enough.
    static const std::array<ScopeScale, kTimeDivisions> table = {{
        {" 10 ns", 0.00001}, {" 20 ns", 0.00002}, {" 50 ns", 0.00005}, {"100 ns", 0.0001},
        {"200 ns", 0.0002},  {"500 ns", 0.0005},  {"  1 us", 0.001},   {"  2 us", 0.002},
        {"  5 us", 0.005},   {" 10 us", 0.01},    {" 20 us", 0.02},    {" 50 us", 0.05},
        {"100 us", 0.1},     {"200 us", 0.2},     {"500 us", 0.5},     {"1.0 ms", 1},
        {"2.0 ms", 2},       {"5.0 ms", 5},       {" 10 ms", 10},      {" 20 ms", 20},
        {" 50 ms", 50},      {"100 ms", 100},     {"200 ms", 200},     {"500 ms ", 500},
        {"1.0 s ", 1000},    {"2.0 s ", 2000},    {"5.0 s ", 5000},    {"10.0 s", 10000},
        {"20.0 s", 20000},   {"50.0 s", 50000},
    }};
    return table;
}

std::uint32_t oScope::ChannelColour(int n) {
    static constexpr std::uint32_t colours[kChannels + 1] = {Rgb(255, 255, 255), Rgb(255, 0, 255),
                                                             Rgb(51, 255, 51), Rgb(102, 255, 255),
                                                             Rgb(255, 255, 51)};
    return n >= 1 && n <= kChannels ? colours[n] : colours[0];
}

// ---- a channel -------------------------------------------------------------------

oScopeChannel::oScopeChannel() {
    SetWidth(401);
    // SetWidth marks the points as out of date, but a new channel has nothing to draw yet.
    dirty = false;
}

// Returns 1 when the value was stored. When memory runs out it tells the user and returns 0, with
// the earlier samples still in place.
int oScopeChannel::AddSampleGrowing(float value) {
    try {
        // Growing by at least a quarter of the present size keeps the number of reallocations
        // small in long runs; kSampleBlock is the least step, so short records don't reallocate
        // often either.
        if (samples.size() == samples.capacity())
            samples.reserve(samples.size() + std::max(kSampleBlock, samples.size() / 4));
        samples.push_back(value);
    } catch (const std::bad_alloc&) {
        ShowMessageBox("Out of memory!\n", nullptr, kMbOk | kMbIconStop);
        return 0;
    }
    return 1;
}

// Unlike the growing path, failure is reported only through the result, without a message box, and
// the samples already held stay as they are. length_error covers a count beyond what a vector can
// ever hold.
bool oScopeChannel::Reserve(std::size_t count) {
    try {
        samples.reserve(count);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// An index past the end gives the last sample, so a channel with 3 samples answers index 10 with
// sample 2. BuildCsvOf relies on this to fill the rows of a channel shorter than the run.
float oScopeChannel::GetSample(std::size_t i) const {
    if (samples.empty())
        return 0.0f;
    return samples[std::min(i, samples.size() - 1)];
}

void oScopeChannel::ClearSamples() {
    samples.clear();
    // clear alone keeps the allocation; this asks for the memory of a long run to be given back.
    // The points already built are not touched.
    samples.shrink_to_fit();
}

int oScopeChannel::SetSamples(const double* values, std::size_t count) {
    // The old samples go first so that both sets need not be in memory together. The price is that
    // a failed copy leaves the channel empty instead of with its former values.
    ClearSamples();
    try {
        samples.assign(values, values + count); // each value as a float
    } catch (const std::bad_alloc&) {
        ClearSamples();
        ShowMessageBox("Out of memory!\n", nullptr, kMbOk | kMbIconStop);
        return 0;
    }
    return 1;
}

void oScopeChannel::SetWidth(int w) {
    // Each pixel column may need two points, its highest and its lowest, so a width of 400 gives
    // room for 800. The old points are discarded, and a trace has to be drawn again after a change
    // of width.
    capacity = static_cast<std::size_t>(std::max(0, 2 * w));
    points.assign(capacity, IPoint{});
    pointCount = 0;
    nextColumn = 0;
    dirty = true;
}

// The record must hold more samples than one pixel column covers: at 2 ms per pixel and 0.5 ms per
// sample that is at least 5. The test on msPerSample also protects the divisions by it in
// BuildPoints and ExtendPoints, which don't check it themselves.
bool oScopeChannel::IsDrawable() const {
    if (!(msPerSample > 0))
        return false;
    return static_cast<double>(samples.size()) >
           static_cast<double>(Round(msPerPixel / msPerSample));
}

void oScopeChannel::AddPoint(long x, double value) {
    // Pixel y grows downwards, so positive voltages are subtracted: with the zero level at 160 and
    // 80 pixels per volt, 0.5 V lands at y 120. There is no bounds check here; callers make sure
    // of two free points before each column.
    points[pointCount++] = IPoint{x, Round(zeroLevelY - value * pixelsPerVolt)};
}

// The points of column x at sample k: the column's sample, or its highest and
// lowest of n samples (one point when they are equal).
void oScopeChannel::AddColumn(long x, std::size_t k, long n, bool envelope) {
    if (!envelope) {
        AddPoint(x, GetSample(k));
        return;
    }
    const std::size_t count = samples.size();
    // The starting extremes lie outside the range of a float sample, so the first one replaces
    // both. An envelope is asked for only above 2 samples per column, so n is at least 2 and the
    // loop does run.
    double hi = -1e300, lo = 1e300;
    for (long j = 0; j < n; ++j) {
        // The last column may reach past the end of the record; the last sample then stands in for
        // the absent ones and doesn't change the extremes.
        const double v = samples[std::min(k + static_cast<std::size_t>(j), count - 1)];
        hi = std::max(hi, v);
        lo = std::min(lo, v);
    }
    AddPoint(x, hi);
    if (hi != lo)
        AddPoint(x, lo);
}

// Builds the whole trace again from the left edge. With startMs 10, 0.5 ms per sample and 2 ms per
// pixel, first is 20 and perColumn 4, so column 3 starts at sample 32 and shows the extremes of
// samples 32 to 35.
void oScopeChannel::BuildPoints() {
    const long width = Round(static_cast<double>(capacity) * 0.5);
    const double first = startMs / msPerSample;
    const double perColumn = msPerPixel / msPerSample;
    const long n = Round(perColumn);
    const bool envelope = perColumn > 2.0;
    const auto count = static_cast<double>(samples.size());
    pointCount = 0;
    for (long x = 0; x < width; ++x) {
        const double index = std::floor(first + static_cast<double>(x) * perColumn);
        // Stops at the end of the record or when fewer than two points are free, as AddColumn may
        // write two. The index only rises with x, so no later column could succeed. Written as a
        // negation, the test also stops on a NaN.
        if (!(index >= 0 && index < count) || pointCount + 1 >= capacity)
            break;
        AddColumn(x, static_cast<std::size_t>(index), n, envelope);
    }
    dirty = false;
}

// Continues the trace from where the last call stopped, as far as the samples reach, so a running
// simulation need not rebuild everything. Returns true only when this call completed at least one
// segment, which takes two points; lastSegment then holds the newest one.
bool oScopeChannel::ExtendPoints() {
    const long width = Round(static_cast<double>(capacity) * 0.5);
    const double first = startMs / msPerSample;
    const double perColumn = msPerPixel / msPerSample;
    const long n = Round(perColumn);
    const bool envelope = perColumn > 2.0;
    const auto count = static_cast<double>(samples.size());
    bool pending = false;
    for (auto x = static_cast<long>(nextColumn); x < width; x = static_cast<long>(nextColumn)) {
        const double index = std::round(first + static_cast<double>(x) * perColumn);
        if (!(index >= 0 && index < count) || nextColumn + 1 >= capacity)
            break;
        // nextColumn is also the index of the first free point, so points left by an earlier full
        // build are overwritten from here on.
        pointCount = nextColumn;
        AddColumn(x, static_cast<std::size_t>(index), n, envelope);
        nextColumn = pointCount;
        if (nextColumn >= 2) {
            lastSegment = {points[nextColumn - 2], points[nextColumn - 1]};
            pending = true;
        }
    }
    segmentPending = segmentPending || pending;
    return pending;
}

bool oScopeChannel::Draw() {
    // The next DrawIncremental starts again at the left edge, even when this call finds too few
    // samples to draw.
    nextColumn = 0;
    if (!IsDrawable())
        return false;
    BuildPoints();
    drawn = true;
    return true;
}

bool oScopeChannel::DrawIncremental() {
    if (!IsDrawable())
        return false;
    if (!ExtendPoints())
        return false;
    segmentPending = false;
    drawn = true;
    return true;
}

// Gives the sample nearest to pixel column x. With startMs 10, 0.5 ms per sample and 2 ms per
// pixel, x 3 reads sample 32. Columns before or after the record give an empty text instead of the
// held last value of GetSample.
std::string oScopeChannel::GetReadout(int x) const {
    if (!(msPerSample > 0))
        return {};
    const double k = std::round(startMs / msPerSample + x * (msPerPixel / msPerSample));
    if (!(k >= 0 && k < static_cast<double>(samples.size())))
        return {};
    return FormatVoltage(samples[static_cast<std::size_t>(k)]);
}

std::string oScopeChannel::FormatVoltage(double v) {
    // The magnitude decides the unit, so -0.25 reads as -250.00 mV, while 0.5 itself is already
    // shown in volts.
    if (std::fabs(v) < 0.5)
        return CFormat("%7.2f mV", v * 1000);
    return CFormat("%7.2f  V", v);
}

// ---- the oscilloscope ------------------------------------------------------------------

oScope::oScope() {
    Reset();
}

// Returns the scope to its starting state and drops all samples. Entry 0 of the arrays is reset
// too, though the channels in use are 1 to kChannels. The scales are computed last because they
// read the indexes, positions and division sizes set above; with initialised false, the next
// SetDisplaySize centres the cursor again.
void oScope::Reset() {
    for (int n = 0; n <= kChannels; ++n) {
        channel[n] = oScopeChannel();
        channel[n].SetColor(ChannelColour(n));
        channelEnabled[n] = channelPressed[n] = false;
        voltsDivIndex[n] = kDefaultDivIndex;
        position[n] = 0;
        readoutText[n].clear();
        dragStartY[n] = dragStartPosition[n] = 0;
    }
    initialised = false;
    staleTraces = false;
    gridOn = true;
    cursorOn = false;
    realTimeDisplay = true;
    timeDivIndex = kDefaultDivIndex;
    startDivisions = sliderPosition = 0;
    displayWidth = displayHeight = 0;
    divV = divH = 0;
    centreY = positionStep = msPerPixel = startMs = lastMaxDuration = 0;
    lastTimeDivIndex = 0;
    trackbarMax = timeSpinMax = 0;
    cursorX = 0;
    dragChannel = 0;
    currentCursorId = -1;
    caption = "Oscilloscope";
    for (int n = 1; n <= kChannels; ++n)
        UpdateChannelScale(n);
    UpdateTimeScale();
}

// The hook is optional. DrawNewest passes false because only the newest part of a trace was added;
// changes to scales, positions or channels pass true.
void oScope::Notify(bool full) {
    auto& hooks = Singleton<SimulatorHooks>::Instance();
    if (hooks.scopeChanged)
        hooks.scopeChanged(full);
}

void oScope::DrawNewest(int n) {
    if (channel[n].DrawIncremental())
        Notify(false);
}

bool oScope::ReserveChannelSamples(int n, std::size_t count) {
    return n >= 1 && n <= kChannels && channel[n].Reserve(count);
}

void oScope::ClearAllChannels() {
    for (int n = 1; n <= kChannels; ++n)
        channel[n].ClearSamples();
}

void oScope::SetTimeScale(double stepSeconds) {
    // The step arrives in seconds and is kept in milliseconds, so 0.000001 becomes 0.001, in the
    // unit of the time table.
    for (int n = 1; n <= kChannels; ++n)
        channel[n].SetTimePerSample(stepSeconds * 1000.0);
}

void oScope::DrawPressed() {
    for (int n = 1; n <= kChannels; ++n)
        if (channelPressed[n])
            channel[n].Draw();
}

// Rescaling has to come before drawing, since the points are computed from the zero level, pixels
// per volt and time per pixel stored in each channel.
void oScope::RefreshTraces() {
    for (int n = 1; n <= kChannels; ++n)
        UpdateChannelScale(n);
    UpdateTimeScale();
    DrawPressed();
    Notify(true);
}

void oScope::SetTracesStale(bool stale) {
    staleTraces = stale;
    if (stale) {
        auto& hooks = Singleton<SimulatorHooks>::Instance();
        if (hooks.tracesStale)
            hooks.tracesStale();
    }
    Notify(true);
}

void oScope::EnableChannel(int n) {
    if (n < 1 || n > kChannels)
        return;
    // Must be set before the press, because SetChannelPressed ignores a press on a channel that
    // isn't enabled.
    channelEnabled[n] = true;
    SetChannelPressed(n, true);
}

void oScope::DisableChannel(int n) {
    if (n < 1 || n > kChannels)
        return;
    // Releasing first erases the trace and its readout before the samples behind them go.
    if (channelPressed[n])
        SetChannelPressed(n, false);
    channel[n].ClearSamples();
    channelEnabled[n] = false;
    Notify(true);
}

void oScope::SetClassCursor(int cursor) {
    currentCursorId = cursor;
}

void oScope::UpdateCaption(const std::string& documentTitle) {
    caption = "Oscilloscope - " + documentTitle;
    Notify(true);
}

// ---- geometry ----------------------------------------------------------------------------

void oScope::SetDisplaySize(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const int oldDivH = divH;
    displayWidth = width;
    displayHeight = height;
    // The screen is 8 divisions high and 10 wide: 400 by 320 pixels gives 40 by 40 per division
    // and a centre line at 160.
    divV = static_cast<int>(Round(height * 0.125));
    divH = static_cast<int>(Round(width * 0.1));
    centreY = height * 0.5;
    for (int n = 0; n <= kChannels; ++n)
        channel[n].SetWidth(width);
    // The cursor starts in the middle, 5 divisions in. Later resizes keep its place relative to
    // the divisions: 200 at 40 pixels per division becomes 400 at 80. A previous divH of 0, from a
    // very narrow window, would divide by zero and so counts as a first sizing.
    if (!initialised || oldDivH == 0) {
        cursorX = static_cast<int>(Round(divH * 5.0));
        initialised = true;
    } else {
        cursorX = static_cast<int>(Round(static_cast<double>(cursorX) * divH / oldDivH));
    }
    RefreshTraces();
}

void oScope::UpdateChannelScale(int n) {
    voltsDivText[n] = VoltsTable()[static_cast<std::size_t>(voltsDivIndex[n])].label;
    const double volts = VoltsTable()[static_cast<std::size_t>(voltsDivIndex[n])].value;
    const double pixelsPerVolt = divV / volts;
    // A position unit is a tenth of a division. With divV 40 and centreY 160, position 10 raises
    // the zero level to 120; at 500 mV per division the channel gets 80 pixels per volt.
    positionStep = divV * 0.1;
    channel[n].SetZeroLevel(centreY - position[n] * positionStep);
    channel[n].SetPixelsPerVolt(pixelsPerVolt);
}

// Recomputes everything that depends on time per division or record length: slider range, left
// edge, texts and the channels' time settings. It doesn't redraw or notify; callers do that
// afterwards.
void oScope::UpdateTimeScale() {
    timeDivText = TimeTable()[static_cast<std::size_t>(timeDivIndex)].label;
    const double T = TimeTable()[static_cast<std::size_t>(timeDivIndex)].value;
    msPerPixel = divH > 0 ? T / divH : T;
    double maxDuration = 0;
    for (int n = 1; n <= kChannels; ++n) {
        maxDuration = std::max(maxDuration, channel[n].GetDuration());
        channel[n].SetTimePerPixel(msPerPixel);
    }
    if (maxDuration != lastMaxDuration || timeDivIndex != lastTimeDivIndex) {
        lastMaxDuration = maxDuration;
        lastTimeDivIndex = timeDivIndex;
        // The slider's last position shows the final division at the left edge: 100 ms at 10 ms
        // per division gives 9. A record shorter than a division would go negative and is held at
        // 0.
        const long last = maxDuration == 0 ? 0 : Round(maxDuration / T - 1);
        trackbarMax = static_cast<int>(std::clamp<long>(last, 0, 2147483647));
        // Keeps the view near the same time when the time per division changes: a start of 20 ms
        // is division 4 at 5 ms and division 2 at 10 ms. SetStartDivisions has to update startMs
        // beforehand, or this would bring back the old start.
        startDivisions = static_cast<int>(Round(startMs / T));
        int coarsest = 0;
        if (maxDuration * 0.1 > 0.00001) {
            // Looks for the first setting whose 10 divisions hold the longest record: 30 ms needs
            // 3 ms per division, so 5.0 ms, index 17, is the limit. Records too long for every
            // entry get the last one.
            coarsest = kTimeDivisions - 1;
            for (int i = 1; i < kTimeDivisions; ++i)
                if (TimeTable()[static_cast<std::size_t>(i)].value >= maxDuration * 0.1) {
                    coarsest = i;
                    break;
                }
        }
        timeSpinMax = coarsest;
    }
    sliderPosition = startDivisions;
    // The left edge snaps to a whole division: 15 ms at 20 ms per division rounds to division 1
    // and becomes 20 ms.
    startMs = startDivisions * T;
    startText = FormatTime(startMs);
    endText = FormatTime(startMs + 10 * T);
    for (int n = 1; n <= kChannels; ++n)
        channel[n].SetStartTime(startMs);
    // The cursor keeps its pixel but now lies over another time, so its readouts are taken again,
    // after the channels have received the new start time.
    SetCursorPosition(cursorX, false);
}

// ---- handlers ------------------------------------------------------------------------------

void oScope::SetVoltsDivIndex(int n, int index) {
    if (n < 1 || n > kChannels)
        return;
    voltsDivIndex[n] = std::clamp(index, 0, kVoltsDivisions - 1);
    UpdateChannelScale(n);
    if (channelPressed[n])
        channel[n].Draw();
    Notify(true);
}

void oScope::SetPosition(int n, int p) {
    if (n < 1 || n > kChannels)
        return;
    position[n] = p;
    UpdateChannelScale(n);
    if (channelPressed[n])
        channel[n].Draw();
    Notify(true);
}

void oScope::SetTimeDivIndex(int index) {
    timeDivIndex = std::clamp(index, 0, kTimeDivisions - 1);
    UpdateTimeScale();
    DrawPressed();
    Notify(true);
}

void oScope::SetStartDivisions(int divisions) {
    // Only negative values are stopped here; the upper limit, trackbarMax, is applied by Pan.
    startDivisions = std::max(0, divisions);
    sliderPosition = startDivisions;
    // The start spin moved: the left edge follows it (the time scale keeps it).
    startMs = startDivisions * TimeTable()[static_cast<std::size_t>(timeDivIndex)].value;
    UpdateTimeScale();
    DrawPressed();
    Notify(true);
}

void oScope::Pan(PanCode code, int trackPosition) {
    int p = sliderPosition;
    switch (code) {
    case kLineLeft:
        p -= 1;
        break;
    case kLineRight:
        p += 1;
        break;
    case kPageLeft:
        p -= 10;
        break;
    case kPageRight:
        p += 10;
        break;
    case kThumbTrack:
        p = trackPosition;
        break;
    case kTop:
        p = 0;
        break;
    case kBottom:
        p = trackbarMax;
        break;
    case kThumbPosition:
    case kEndScroll:
        break;
    }
    // A page right from 4 with trackbarMax 9 asks for 14 and stops at 9. If the result equals the
    // present position, nothing is recomputed or redrawn.
    p = std::clamp(p, 0, trackbarMax);
    if (p != sliderPosition)
        SetStartDivisions(p);
}

void oScope::SetChannelPressed(int n, bool pressed) {
    if (n < 1 || n > kChannels)
        return;
    // A press on a channel that isn't enabled counts as a release, and its readout and trace are
    // erased.
    channelPressed[n] = pressed && channelEnabled[n];
    if (channelPressed[n]) {
        channel[n].Draw();
    } else {
        readoutText[n].clear();
        channel[n].Erase();
    }
    SetCursorPosition(cursorX, false);
    Notify(true);
}

void oScope::SetCursor(bool on) {
    cursorOn = on;
    SetCursorPosition(cursorX, false);
    Notify(true);
}

// While the cursor is off, x is ignored and the texts are emptied, so the cursor reappears at its
// old place when switched on. Notify is left to the caller.
void oScope::SetCursorPosition(int x, bool hideMouse) {
    if (cursorOn) {
        if (hideMouse)
            SetClassCursor(kCursorInvisible);
        cursorX = x;
        const double t = startMs + x * msPerPixel;
        for (int n = 1; n <= kChannels; ++n)
            readoutText[n] = channelPressed[n] ? channel[n].GetReadout(x) : std::string();
        timeText = FormatTime(t);
    } else {
        for (int n = 1; n <= kChannels; ++n)
            readoutText[n].clear();
        timeText.clear();
    }
}

// Returns the first pressed and drawn channel whose trace passes within 2 pixels, or 0. Where
// traces cross, the lowest channel number wins.
int oScope::HitTest(int x, int y) const {
    for (int n = 1; n <= kChannels; ++n) {
        if (!channelPressed[n] || !channel[n].IsDrawnFlag())
            continue;
        const std::vector<IPoint>& p = channel[n].GetPoints();
        const std::size_t count = channel[n].GetPointCount();
        for (std::size_t i = 0; i < count; ++i) {
            const IPoint b = i + 1 < count ? p[i + 1] : p[i];
            if (SegmentDistance(p[i], b, x, y) <= 2.0)
                return n;
        }
    }
    return 0;
}

void oScope::MouseDown(int x, int y) {
    const int hit = HitTest(x, y);
    if (hit != 0) {
        dragChannel = hit;
        dragStartY[hit] = y;
        // MouseMove works from this starting position rather than from the previous move, so
        // rounding errors don't add up during a drag.
        dragStartPosition[hit] = position[hit];
        SetClassCursor(kCursorInvisible);
        return;
    }
    dragChannel = 0;
    SetCursorPosition(x, true);
    Notify(true);
}

void oScope::MouseMove(int x, int y, bool leftButton) {
    if (!leftButton) {
        SetClassCursor(HitTest(x, y) != 0 ? kCursorHand : kCursorArrow);
        return;
    }
    if (dragChannel == 0) {
        SetCursorPosition(x, true);
        Notify(true);
        return;
    }
    const int c = dragChannel;
    SetClassCursor(kCursorInvisible);
    // The step is zero until the display has a size, and the division below needs it positive.
    if (positionStep <= 0)
        return;
    // Whole tenths of a division, not held to the spin's range.
    const int p =
        dragStartPosition[c] + static_cast<int>(Round((dragStartY[c] - y) / positionStep));
    // Moves smaller than half a step change nothing and skip the redraw. With a step of 4 pixels,
    // dragging 20 pixels upwards adds 5 to the position.
    if (p != position[c])
        SetPosition(c, p);
}

void oScope::MouseUp() {
    if (dragChannel != 0) {
        dragChannel = 0;
        SetClassCursor(kCursorArrow);
    }
}

std::string oScope::FormatTime(double ms) {
    // 0.25 ms is shown as 250.000 us, and 500 ms as 0.500 s.
    if (ms < 0.5)
        return CFormat("%8.3f us", ms * 1000);
    if (ms < 500)
        return CFormat("%8.3f ms", ms);
    return CFormat("%8.3f s", ms * 0.001);
}

// ---- export -------------------------------------------------------------------------------------

std::string oScope::BuildCsv(long long completedSteps, double stepSeconds) const {
    // Export follows the drawn flag, not whether a channel is pressed or enabled.
    std::vector<int> exported;
    for (int n = 1; n <= kChannels; ++n)
        if (channel[n].IsDrawnFlag())
            exported.push_back(n);
    return BuildCsvOf(exported, completedSteps, stepSeconds);
}

std::string oScope::BuildCsvOf(const std::vector<int>& exported, long long completedSteps,
                               double stepSeconds) const {
    // Every line ends in CR LF, as the export file has always been written.
    static constexpr const char* kLineEnd = "\r\n";
    std::string text = "        Time";
    for (int n : exported)
        text += ",    Channel " + std::to_string(n);
    text += kLineEnd;
    // The numbers of the file have a "." whatever locale the program runs in.
    const CLocaleScope inC;
    char cell[64];
    // One row per completed step, with the time in seconds from 0. The row count comes from the
    // run, not from the channels, so a shorter channel repeats its last value and an empty one
    // gives zeros.
    for (long long i = 0; i < completedSteps; ++i) {
        std::snprintf(cell, sizeof cell, "%12.5e", static_cast<double>(i) * stepSeconds);
        text += cell;
        for (int n : exported) {
            std::snprintf(cell, sizeof cell, ", %12.4e",
                          static_cast<double>(channel[n].GetSample(static_cast<std::size_t>(i))));
            text += cell;
        }
        text += kLineEnd;
    }
    return text;
}

// Returns an empty text on success and otherwise the message to show. The whole text is built
// before the file is written, so running out of memory there leaves an existing file untouched.
std::string oScope::SaveCsv(const std::string& path, long long completedSteps,
                            double stepSeconds) const {
    std::string text;
    try {
        text = BuildCsv(completedSteps, stepSeconds);
    } catch (const std::bad_alloc&) {
        return "Error in writing simulation data file '" + path + "'\n\n" + std::strerror(ENOMEM);
    }
    const FileResult result = WriteFileAtomically(path, text);
    if (result)
        return {};
    // The system's text for the error number is preferred; the writer's own message is used when
    // there is no number. Only this reason is cut to 255 characters, not the path.
    std::string reason = result.errorNumber ? std::strerror(result.errorNumber) : result.error;
    if (reason.size() > 255)
        reason.resize(255);
    return "Error in writing simulation data file '" + path + "'\n\n" + reason;
}
