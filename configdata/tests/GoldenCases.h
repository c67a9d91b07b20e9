// The fixed images, chip inputs and settings of the golden streams and files
// (the golden files were worked out by hand from these tables).
#pragma once

#include <algorithm>
#include <initializer_list>

#include "configdata/ChipConfigData.h"

namespace golden {

// One byte of an image. The value is an int so that the tables can be written without casts;
// MakeImage narrows it to eight bits.
struct Set {
    int bank, byte, value;
};

// Bytes that aren't listed keep the value a new ConfigRamImage gives them. If a position is listed
// twice, the later entry wins.
inline ConfigRamImage MakeImage(std::initializer_list<Set> sets) {
    ConfigRamImage img;
    for (const Set& s : sets)
        img.At(s.bank, s.byte) = static_cast<std::uint8_t>(s.value);
    return img;
}

// The fixed images of the golden files.
inline ConfigRamImage ImageA() {
    ConfigRamImage img = MakeImage({{0, 20, 0x08},
                                    {0, 21, 0x20},
                                    {0, 30, 0x01},
                                    {1, 15, 0x80},
                                    {1, 20, 0x5A},
                                    {2, 13, 0x04},
                                    {2, 17, 0x05},
                                    {3, 5, 0x11},
                                    {3, 10, 0x22},
                                    {3, 16, 0x33},
                                    {8, 31, 0x7E},
                                    {12, 3, 0x99},
                                    {23, 31, 0xFF}});
    // Bytes 0 to 9 of bank 16 get 1 to 10, one run of ten nonzero bytes. In the table above, at
    // most two listed bytes are adjacent.
    for (int i = 0; i < 10; ++i)
        img.At(16, i) = static_cast<std::uint8_t>(i + 1);
    return img;
}

// Byte 31 of bank 17 and byte 0 of bank 18 are both set, so there is data on either side of a bank
// change.
inline ConfigRamImage ImageB() {
    return MakeImage({{1, 19, 0x36},
                      {1, 3, 0x21},
                      {0, 11, 0x01},
                      {2, 0, 0xC3},
                      {11, 7, 0x44},
                      {17, 31, 0x10},
                      {18, 0, 0x81},
                      {23, 31, 0x3C}});
}

// InputsC and InputsZero start from this set, so a change here reaches them too, along with the
// golden files built from them.
inline ChipConfigInputs InputsA() {
    ChipConfigInputs in;
    in.chipType = 0;
    in.address1 = 0x21;
    in.address2 = 0x42;
    in.DINEnable = in.CFGFLG_ACTIVATE_Enable = in.DOUTCLKEnable = true;
    in.VMREnable = in.VREFPlusAndMinusEnable = true;
    in.zephanSystemDivisor = 4;
    double div[4] = {2, 4, 6, 8};
    std::copy(div, div + 4, in.zephanClockDivisor);
    in.chopperCode1 = 3;
    in.chopperCode2 = 5;
    in.clockUseMask = 0b0010;
    return in;
}

// Starts from the defaults, not from InputsA, and fills the nimb fields instead of the zephan
// ones.
inline ChipConfigInputs InputsB() {
    ChipConfigInputs in;
    in.chipType = 9;
    in.address1 = 5;
    in.address2 = 6;
    in.VMREnable = in.WatchdogEnable = in.UseOffsetNulling = true;
    in.ProgrammingMode = 1;
    in.nimbMasterClockKHz = 16000;
    in.nimbSys1Divisor = 2;
    in.nimbSys2Divisor = 4;
    double div[6] = {2, 4, 6, 8, 10, 12};
    std::copy(div, div + 6, in.nimbClockDivisor);
    std::uint8_t base[6] = {1, 0, 1, 0, 1, 1};
    std::copy(base, base + 6, in.nimbClockSystemBase);
    in.nimbClock4DelayPeriods = 3;
    in.nimbClock5DelayPeriods = 7;
    // The two masks name different clocks: bit 0 here, bit 5 in camClockMask.
    in.clockUseMask = 0b000001;
    in.camClockMask = 0b100000;
    return in;
}

// Whatever isn't overwritten carries over from InputsA, such as the divisors 2, 4, 6, 8 and the
// chopper codes 3 and 5.
inline ChipConfigInputs InputsC() {
    ChipConfigInputs in = InputsA();
    in.chipType = 2;
    in.address1 = 3;
    in.address2 = 4;
    in.CFGFLG_ACTIVATE_Enable = false;
    in.LowPower = true;
    in.forceChipClocksOn = true;
    in.clockUseMask = 0;
    return in;
}

// Clears the divisors, the chopper codes and address2, but address1 stays 0x21 and
// CFGFLG_ACTIVATE_Enable stays on from InputsA.
inline ChipConfigInputs InputsZero() {
    ChipConfigInputs in = InputsA();
    in.DINEnable = in.VMREnable = in.VREFPlusAndMinusEnable = in.DOUTCLKEnable = false;
    in.XtalOscEnable = true;
    in.zephanSystemDivisor = 0;
    // The loop variable has to be a reference; a copy would leave the divisors of InputsA in
    // place.
    for (double& d : in.zephanClockDivisor)
        d = 0;
    in.chopperCode1 = in.chopperCode2 = 0;
    in.address2 = 0;
    in.ProgrammingMode = 1;
    in.clockUseMask = 0;
    return in;
}

// Sets only what shapes the stream. The dummy byte settings keep their defaults until the caller
// sets them, as BuildGolden does.
inline ChipConfigSettings Settings(int configType, bool zeroSkipping, bool crc) {
    ChipConfigSettings s;
    s[ChipConfigSettings::configType] = configType;
    s[ChipConfigSettings::zeroSkipping] = zeroSkipping;
    s[ChipConfigSettings::useCRC] = crc;
    return s;
}

} // namespace golden
