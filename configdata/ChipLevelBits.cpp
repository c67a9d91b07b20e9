// The chip-level settings that the stream writes into the image before it is
// cut into blocks: clock dividers and enables, power and pin options.
//
// First family, bank 0 (bytes 12..23, 30, 31) and bank 1 (bytes 15..18, 28..31):
//   (0,12) chopper code k  (0,13) chopper code i  (0,14..17) clock 3..0 divisor/2
//   (0,18) system divisor/2  (0,19) clock enables  (0,20..21) clock use, DOUTCLK
//   (0,22) Address2  (0,23) DIN, crystal  (0,30) VMR, VREF+/-  (0,31) 0
// Second family, bank 0 (bytes 0..17) and bank 1 (bytes 0, 3, 19, 31):
//   (0,0..7) delays and clock 5..0 divisor/2  (0,8) clock enables  (0,9..10)
//   system divisors/2  (0,11) clock system bases  (0,14) master clock code
//   (0,15..16) offset nulling  (0,17) VMR, VREF, watchdog  (1,31) Address2
#include <algorithm>
#include <cmath>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "circuit/ChipRouting.h"
#include "configdata/ChipConfigData.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"

namespace {

using Byte = std::uint8_t;

// A whole-number setting truncated to an int; 0 for a value no int holds.
int Truncate(double d) {
    // The range test has to come before the cast, because converting a double that does not fit to
    // int is undefined behaviour in C++. NaN and the infinities end here too.
    if (!std::isfinite(d) || d <= -2147483648.0 || d >= 2147483648.0)
        return 0;
    return static_cast<int>(d);
}

// Registers hold half the divisor, rounded down and cut to one byte: 16 gives 8, 7 gives 3, and 1
// gives 0. From 512 on the result wraps, so 512 gives 0 again.
Byte Half(double divisor) {
    return static_cast<Byte>((Truncate(divisor) / 2) & 0xFF);
}

// A start delay of clock 4 or 5 as its register holds it, in one byte; a
// delay the byte cannot hold is refused rather than written wrapped.
Byte DelayByte(double periods) {
    if (!IsClockDelay(FamilyConstantsOf(ChipFamily::Nimb), periods))
        throw KvError(kInvalidClockDelayText);
    return static_cast<Byte>(Truncate(periods));
}

void SetBit(Byte& b, int bit, bool on) {
    if (on)
        b = static_cast<Byte>(b | (1 << bit));
    else
        b = static_cast<Byte>(b & ~(1 << bit));
}

bool Bit(Byte b, int bit) {
    return (b >> bit) & 1;
}

} // namespace

// Works on an image that already holds the chip's other settings: the clock enables are derived
// from bits found there, and bits not named here keep their value. Bytes assigned whole, such as
// 18 and 19 of bank 0, lose what they held.
void WriteFirstFamilyChipBits(ConfigRamImage& img, const ChipConfigInputs& in) {
    auto at = [&](int bank, int byte) -> Byte& { return img.At(bank, byte); };

    for (int bank : {2, 4, 6, 8})
        for (int byte : {13, 17}) {
            // Bits 0 and 1 follow the power mode. In low power both are cleared, so 0x07 becomes
            // 0x04; otherwise both are set, but only where bit 2 is on, so 0x04 becomes 0x07 and a
            // byte without bit 2 stays as it is.
            Byte& b = at(bank, byte);
            if (in.LowPower)
                b = static_cast<Byte>(b & ~0x03);
            else if (Bit(b, 2))
                b = static_cast<Byte>(b | 0x03);
        }
    at(0, 22) = static_cast<Byte>(in.address2 & 0xFF);
    // This assignment replaces the whole byte, so it must stay ahead of the SetBit calls on r19
    // below. 0x60 leaves bits 0 to 4 clear for them to fill in; 0x7F has all five set already.
    at(0, 19) = in.forceChipClocksOn ? 0x7F : 0x60;

    bool used[4];
    const Byte r20 = at(0, 20), r21 = at(0, 21);
    // Clock j counts as used when the design mask names it or when the image selects it in one of
    // three places: bits 7-j and 3-j of byte 20, or bit 4+j of byte 21. For clock 1 these are bits
    // 6, 2 and 5. Its enable is then bit 3-j of byte 19, here bit 2.
    for (int j = 0; j < 4; ++j)
        used[j] = Bit(static_cast<Byte>(in.clockUseMask), j) || Bit(r20, 7 - j) ||
                  Bit(r20, 3 - j) || Bit(r21, 4 + j);
    // Must be read before the bank 1 bytes are overwritten further down for chip types 5 to 8 on a
    // download. The values put there have bit 7 clear, so a later test would find the fifth enable
    // unused.
    bool fifth = Bit(at(1, 30), 7) || Bit(at(1, 28), 7) || Bit(at(1, 17), 7) || Bit(at(1, 15), 7);
    Byte& r19 = at(0, 19);
    for (int j = 0; j < 4; ++j)
        if (used[j])
            SetBit(r19, 3 - j, true);
    if (fifth)
        SetBit(r19, 4, true);

    at(0, 18) = Half(in.zephanSystemDivisor);
    for (int j = 0; j < 4; ++j)
        at(0, 17 - j) = Half(in.zephanClockDivisor[j]);
    at(0, 13) = static_cast<Byte>(in.chopperCode1 & 0xFF);
    at(0, 12) = static_cast<Byte>(in.chopperCode2 & 0xFF);

    // Stays set for a download; for a file the block below decides the bit again from
    // ProgrammingMode, so the order of the two matters.
    SetBit(at(0, 21), 3, true);
    at(0, 31) = 0;
    Byte& r23 = at(0, 23);
    SetBit(r23, 3, in.DINEnable);
    SetBit(r23, 1, !in.XtalOscEnable);
    SetBit(r23, 6, false);
    SetBit(r23, 5, false);
    SetBit(at(0, 30), 2, in.VMREnable);

    // On a download these option bits, apart from bit 3 of byte 21 set above, are left as the
    // image has them.
    if (!in.download) {
        SetBit(at(0, 21), 1, in.DOUTCLKEnable);
        SetBit(at(0, 21), 3, in.ProgrammingMode == 0);
        SetBit(at(0, 30), 1, in.VREFPlusAndMinusEnable);
        SetBit(at(0, 30), 0, in.VREFPlusAndMinusEnable);
    }
    if (in.download && in.chipType >= 5 && in.chipType <= 8) {
        const int bytes[8] = {15, 16, 17, 18, 28, 29, 30, 31};
        const Byte values[8] = {0x48, 0x00, 0x48, 0x00, 0x48, 0x00, 0x48, 0x00};
        for (int i = 0; i < 8; ++i)
            at(1, bytes[i]) = values[i];
    }
    if (in.chipType == 4) {
        at(7, 30) = 0;
        at(9, 30) = 0;
    }
}

// Like the first family, this builds on an image that is already filled, and it reads byte 19 of
// bank 1 to learn which clocks are in use. It can throw from DelayByte after several bytes have
// been changed, so the image must not be used after an exception.
void WriteSecondFamilyChipBits(ConfigRamImage& img, const ChipConfigInputs& in) {
    auto at = [&](int bank, int byte) -> Byte& { return img.At(bank, byte); };

    at(1, 31) = static_cast<Byte>(in.address2 & 0xFF);
    if (in.forceChipClocksOn)
        at(0, 8) = 0xFF;

    bool used[6];
    for (int j = 0; j < 6; ++j)
        used[j] = Bit(static_cast<Byte>(in.clockUseMask), j) ||
                  Bit(static_cast<Byte>(in.camClockMask), j);
    // Each nibble holds a clock number plus one, with 0 for none. The high nibble takes 1 to 6
    // this way; the low one takes 1 to 5, while 6 and 7 have meanings of their own. For example
    // 0x36 marks clock 2 from the high nibble and clocks 4 and 5 from the low.
    const Byte r19 = at(1, 19);
    int high = r19 >> 4, low = r19 & 0x0F;
    if (high >= 1 && high <= 6)
        used[high - 1] = true;
    if (low >= 1 && low <= 5)
        used[low - 1] = true;
    if (low == 6) // as the high nibble would, and clock 4 as well
        used[4] = used[5] = true;
    if (low == 7)
        used[5] = true;

    // Clock j is enabled by bit j+2. Bits are only added, so enables already in the image or set
    // by forceChipClocksOn survive.
    Byte& r8 = at(0, 8);
    for (int j = 0; j < 6; ++j)
        if (used[j])
            SetBit(r8, j + 2, true);
    Byte& r11 = at(0, 11);
    for (int j = 0; j < 6; ++j) {
        if (!used[j])
            continue;
        // The base of a used clock is recorded twice: its own bit in byte 11, and in byte 8 a
        // shared bit, 0 for a nonzero base and 1 for a zero base. Clocks with different bases
        // therefore set both shared bits. Unused clocks keep their bit in byte 11.
        if (in.nimbClockSystemBase[j] != 0) {
            SetBit(r11, j, false);
            SetBit(r8, 0, true);
        } else {
            SetBit(r11, j, true);
            SetBit(r8, 1, true);
        }
    }

    at(0, 9) = Half(in.nimbSys1Divisor);
    at(0, 10) = Half(in.nimbSys2Divisor);
    // Clocks 0 to 4 run downward from byte 7 to byte 3. Clock 5 sits apart at byte 1, because the
    // delays of clocks 4 and 5 take bytes 2 and 0.
    for (int j = 0; j < 5; ++j)
        at(0, 7 - j) = Half(in.nimbClockDivisor[j]);
    at(0, 2) = DelayByte(in.nimbClock4DelayPeriods);
    at(0, 1) = Half(in.nimbClockDivisor[5]);
    at(0, 0) = DelayByte(in.nimbClock5DelayPeriods);
    at(1, 0) = 0;

    Byte& r17 = at(0, 17);
    SetBit(r17, 5, in.VMREnable);
    SetBit(r17, 6, in.VREFPlusAndMinusEnable);
    SetBit(r17, 4, in.VREFPlusAndMinusEnable);
    SetBit(r17, 1, in.WatchdogEnable);
    SetBit(r17, 3, false);
    SetBit(r17, 7, true);
    SetBit(r17, 0, true);

    // The exclusive or flips the three top bits instead of setting them, so this function must run
    // only once on an image; a second run would flip them back.
    if (!in.download && in.ProgrammingMode != 0)
        at(1, 3) ^= 0xE0;
    // For 16000 kHz this is (160 + 2) / 2 = 81. The lower limit of 1 keeps a zero or very low
    // frequency from giving code 0.
    double code = std::max(1.0, (in.nimbMasterClockKHz * 0.01 + 2) * 0.5);
    at(0, 14) = static_cast<Byte>(Truncate(code) & 0xFF);
    // Only sets bits: with the option off, the image keeps what it had. Bit 6 of byte 11 lies
    // above the six clock bits written earlier, so the two uses do not collide.
    if (in.UseOffsetNulling) {
        at(0, 16) |= 0x0F;
        at(0, 15) = 0xFF;
        SetBit(at(0, 11), 6, true);
    }
}

// ---- Gathering the inputs of a chip on the sheet ----------------------------------

namespace {

// Joins the use of all chips in the design, not just the one being built, so a clock used on one
// chip is marked for every chip. Entries of 0 and -1 do not count as use, and entries past the
// sixth are ignored.
int DesignClockUseMask() {
    int mask = 0;
    for (chip* c : Singleton<ChipManager>::Instance().GetChips())
        for (const CAB& cab : c->GetChipData().GetCabs())
            for (std::size_t j = 0; j < cab.clockUse.size() && j < 6; ++j)
                if (cab.clockUse[j] != 0 && cab.clockUse[j] != -1)
                    mask |= 1 << j;
    return mask;
}

int DesignCamClockMask() {
    static const char* const kNames[4] = {
        "clocka_chipClock_assignment", "clockb_chipClock_assignment", "clockc_chipClock_assignment",
        "clockd_chipClock_assignment"};
    int mask = 0;
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        for (const char* name : kNames) {
            // A CAM that lacks the variable, or holds a number outside 0 to 5, adds nothing; an
            // assignment of 3 adds 0x08.
            int value = -1;
            if ((*it)->GetIntVariable(name, value) && value >= 0 && value <= 5)
                mask |= 1 << value;
        }
    return mask;
}

} // namespace

ChipConfigInputs GatherChipConfigInputs(const chip& c, bool download, int boardChipType) {
    auto& env = Singleton<ConfigDataEnvironment>::Instance();
    ChipConfigInputs in;
    in.chipType = c.GetChipType();
    in.address1 = c.GetID1();
    in.address2 = c.GetID2();
    in.download = download;
    in.boardChipType = boardChipType;
    // The tests run left to right, so the board is asked for its banner only on a download to
    // board chip type 2.
    in.hasBoardBanner = download && boardChipType == 2 && ChipConfigData::HasBoardBanner();
    in.LowPower = c.LowPower != 0;
    in.DINEnable = c.DINEnable != 0;
    in.CFGFLG_ACTIVATE_Enable = c.CFGFLG_ACTIVATE_Enable != 0;
    in.DOUTCLKEnable = c.DOUTCLKEnable != 0;
    in.XtalOscEnable = c.XtalOscEnable != 0;
    in.VMREnable = c.VMREnable != 0;
    in.VREFPlusAndMinusEnable = c.VREFPlusAndMinusEnable != 0;
    in.WatchdogEnable = c.WatchdogEnable != 0;
    in.UseOffsetNulling = c.UseOffsetNulling != 0;
    in.ProgrammingMode = c.ProgrammingMode;

    in.zephanSystemDivisor = c.GetZephanSystemDivisor();
    for (int j = 0; j < 4; ++j)
        in.zephanClockDivisor[j] = c.GetZephanClockDivisor(j);
    ChopperDivisorEntry entry = c.LookUpChopperDivisorEntry(Truncate(c.GetZephanChopperDivisor()));
    in.chopperCode1 = entry.code1;
    in.chopperCode2 = entry.code2;

    in.nimbMasterClockKHz = c.GetNimbMasterClockFrequency();
    in.nimbSys1Divisor = c.GetNimbSys1Divisor();
    in.nimbSys2Divisor = c.GetNimbSys2Divisor();
    for (int j = 0; j < 6; ++j) {
        in.nimbClockDivisor[j] = c.GetNimbClockDivisor(j);
        in.nimbClockSystemBase[j] = c.GetNimbClockSystemBase(j);
    }
    in.nimbClock4DelayPeriods = c.GetNimbClock4DelayPeriods();
    in.nimbClock5DelayPeriods = c.GetNimbClock5DelayPeriods();

    // A hook set in the environment replaces the scan of the design altogether, even when it
    // returns 0.
    in.clockUseMask = env.clockUseMask ? env.clockUseMask() : DesignClockUseMask();
    in.camClockMask = env.camClockMask ? env.camClockMask() : DesignCamClockMask();
    in.forceChipClocksOn = env.forceChipClocksOn && env.forceChipClocksOn();
    return in;
}

// The image of the chip's last routing run, when its router keeps one.
std::optional<RoutedImage> RoutedImageOfChip(const chip& c) {
    const ChipRouter* r = c.GetRouter();
    const std::optional<RoutedChipImage> image = r ? r->GetRoutedImage() : std::nullopt;
    if (!image)
        return std::nullopt;
    RoutedImage routed;
    // The copy below runs over the source's length, so a change of size in one of the two types
    // must stop the build.
    static_assert(sizeof routed.image.bytes == sizeof image->bytes);
    std::copy(image->bytes.begin(), image->bytes.end(), routed.image.bytes.begin());
    routed.executeFromPin = image->executeFromPin;
    return routed;
}

RouteChipResult RouteChipForConfiguration(chip& c) {
    return c.RouteChip();
}
