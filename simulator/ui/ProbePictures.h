// The pictures of the probes, drawn once at start-up and registered as the
// program's bitmap resources (foundation/ui/QtGrafTarget.h), so that the
// probes' drawing through the layer shows them:
//   1061..1064  the scope probes of channels 2, 3, 4, 1 (1064 is channel 1)
//   1143..1146  the same, selected
//   4095..4106  the generators: single-ended (4095..4100) and differential
//               (4101..4106), by waveform: data file, pulse, sawtooth, sine,
//               square, triangle
//   4122..4133  the same, mirrored
// Every picture is 32 x 32 pixels. A scope probe's channel number lies in
// kScopeNumberBox, below its body, in the channel's colour. A single-ended
// generator's arrow ends at the lower right corner (lower left mirrored); a
// differential one's two arrows leave the right edge 11 and 21 pixels below
// the top (left mirrored).
#pragma once

#include <QImage>
#include <QRect>

// Where a scope probe's picture shows its channel's number.
inline const QRect kScopeNumberBox(19, 19, 13, 13);

// Registers every probe picture (again after BitmapResources::Clear).
void RegisterProbePictures();
// The picture of a resource id (a null image for another id).
QImage ProbePicture(int resourceId);
