// The legibility of a circuit's sheet, as a reader meets it: which objects lie on each other.
//
//   std::vector<std::string> faults = SheetLayoutFaults(sheet);   // empty: legible
//
// Each fault is one line naming the objects:
//   "chips A and B overlap"
//   "CAM x of chip A overlaps CAM y of chip A"        (their rectangles with the contacts)
//   "CAM x of chip A overlaps IO cell InputCell1 of chip A"
//   "CAM x of chip A leaves the body of chip A"       (the outline less its border bands)
//   "the pin Vpin of IO cell InputCell3 of chip A lies inside the chip"
//   "the contact Vout of IO cell InputCell3 of chip A lies outside the chip"
//                                   (a chip pin's contact lies outside the outline, the others in)
//   "a wire of net n1 crosses CAM x of chip A"        (a segment through the CAM's symbol)
//   "the label of net n1 lies on CAM x of chip A"     (its text box over the CAM's symbol)
//   "the labels of nets n1 and n2 overlap"
// A CAM in no chip is named "of no chip". Sheet units throughout; the sheet is laid out first.
// kd2 layout prints these lines (docs/kd2.md).
#pragma once

#include <string>
#include <vector>

class SchematicSheet;

std::vector<std::string> SheetLayoutFaults(SchematicSheet& sheet);
