// The contact type codes 0..38 and their names (one table, ContactTypes.cpp).
//
//   0..9    input contacts inside a chip (0..7 read a value from their source)
//   10..19  output contacts inside a chip (they drive a net)
//   20..26  chip pins that take a signal from outside (20, 21 take a signal source)
//   27..32  chip pins that drive a signal outside
//   33      wire node, 34..38 spare
#pragma once

#include <string>

constexpr int kContactTypeCount = 39;
constexpr int kUnknownContactType = 39;
constexpr int kNodeContactType = 33;

// The name of a code ("" outside 0..38).
std::string ContactTypeName(int type);
// The code of a name (exact case), 39 when unknown.
int ContactTypeFromName(const std::string& name);

// Contacts whose value is read from their source: 0..7, 20, 21.
bool IsInputContactType(int type);
// Contacts that drive a net: 10..19, 27..32.
bool IsOutputContactType(int type);
// Chip pins: 20..32.
bool IsChipPinContactType(int type);
// The device input pins that take a signal generator: 20, 21.
bool IsType20Or21(int type);
