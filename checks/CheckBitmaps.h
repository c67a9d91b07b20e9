// The program bitmaps of the design checks, drawn by code: the design-rule
// marker, the resource meter's buttons, title strips, padlock and the unit
// icons of its rows. The image target of the report pictures draws them from
// here; the program registers the same pictures with its window-side bitmap
// resources at start-up, so the screen and the report look alike.
//
// Pixels are 0xAARRGGBB (RgbImage); a fully transparent pixel lets the
// background through.
#pragma once

#include <vector>

#include "foundation/GrafUtil.h"

namespace CheckBitmap {
// The resource meter.
inline constexpr int kOpenActive = 10000;   // the collapsed meter's open button
inline constexpr int kOpenInactive = 10004;
inline constexpr int kCloseActive = 10001;  // the panel's close button
inline constexpr int kCloseInactive = 10003;
inline constexpr int kTitleActive = 10002;  // the words "Resource Panel"
inline constexpr int kTitleInactive = 10005;
inline constexpr int kCapUsed = 10007;
inline constexpr int kCapFree = 10008;
inline constexpr int kCapSelected = 10009;
inline constexpr int kOpampUsed = 10010;
inline constexpr int kOpampFree = 10011;
inline constexpr int kOpampSelected = 10012;
inline constexpr int kSarSelected = 10013;
inline constexpr int kSarFree = 10014;
inline constexpr int kSarUsed = 10015;
inline constexpr int kCompUsed = 10016;
inline constexpr int kCompFree = 10017;
inline constexpr int kCompSelected = 10018;
inline constexpr int kPadlock = 1189;
// The design-rule marker.
inline constexpr int kMarker = 11415;
// The cursor over the meter's toggle button.
inline constexpr int kToggleCursor = 1015;
} // namespace CheckBitmap

// The picture of a bitmap id; null for an id that is none of the above.
const RgbImage* GetCheckBitmap(int resourceId);
// Every id that GetCheckBitmap knows.
const std::vector<int>& CheckBitmapIds();
