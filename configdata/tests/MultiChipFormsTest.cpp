// Every file form of a circuit of several chips of both families, read back by
// readers written here independently of the writer: Motorola and Intel records
// are checked record by record (count, address run, checksum, end record), the
// other forms byte by byte; KHF files of single chips read back as states with
// the chip's image, type and address. The record forms' address limits: S1 and
// S2 data beyond the address field is refused before anything is written,
// Intel HEX goes on past 64 KiB with extended linear address records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "circuit/ChipManager.h"
#include "configdata/ChipConfigData.h"
#include "configdata/States.h"
#include "configdata/testing/TestRouting.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "platform/Folders.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

int Hex(const std::string& text, std::size_t pos, std::size_t digits) {
    return static_cast<int>(std::stoul(text.substr(pos, digits), nullptr, 16));
}

std::vector<std::string> CrLfLines(const std::string& file) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < file.size()) {
        std::size_t end = file.find("\r\n", pos);
        EXPECT_NE(end, std::string::npos) << "a line without CR LF";
        if (end == std::string::npos)
            break;
        lines.push_back(file.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// Motorola S1/S2: every record's count, address (continuing from the start
// address), data and checksum; the S9 end record last. Returns the data.
Bytes ReadSRecords(const std::string& file, bool s2, int startAddress) {
    Bytes data;
    std::vector<std::string> lines = CrLfLines(file);
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "S9030000FC");
    const std::size_t addressDigits = s2 ? 6 : 4;
    long long address = startAddress;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& r = lines[i];
        EXPECT_EQ(r.substr(0, 2), s2 ? "S2" : "S1") << r;
        const int count = Hex(r, 2, 2);
        EXPECT_EQ(r.size(), 4 + 2 * static_cast<std::size_t>(count)) << r;
        const int dataBytes = count - static_cast<int>(addressDigits / 2) - 1;
        EXPECT_LE(dataBytes, s2 ? 32 : 16) << r;
        EXPECT_EQ(Hex(r, 4, addressDigits), address) << r;
        int sum = count;
        for (std::size_t k = 0; k < addressDigits / 2; ++k)
            sum += Hex(r, 4 + 2 * k, 2);
        for (int k = 0; k < dataBytes; ++k) {
            int b = Hex(r, 4 + addressDigits + 2 * static_cast<std::size_t>(k), 2);
            data.push_back(static_cast<std::uint8_t>(b));
            sum += b;
        }
        EXPECT_EQ(Hex(r, r.size() - 2, 2), ~sum & 0xFF) << "checksum of " << r;
        address += dataBytes;
    }
    return data;
}

// Intel HEX: data records (type 00) whose addresses run on from the start
// address, extended linear address records (04) for the upper 16 bits, the
// end record (01) last; every record's bytes sum to 0 modulo 256.
Bytes ReadIntelHex(const std::string& file, int startAddress, int* segmentsSeen = nullptr) {
    Bytes data;
    std::vector<std::string> lines = CrLfLines(file);
    EXPECT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), ":00000001FF");
    long long upper = 0, expected = startAddress;
    int segments = 0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& r = lines[i];
        EXPECT_EQ(r[0], ':') << r;
        const int length = Hex(r, 1, 2);
        EXPECT_EQ(r.size(), 11 + 2 * static_cast<std::size_t>(length)) << r;
        int sum = 0;
        for (std::size_t k = 1; k + 1 < r.size(); k += 2)
            sum += Hex(r, k, 2);
        EXPECT_EQ(sum & 0xFF, 0) << "checksum of " << r;
        const int type = Hex(r, 7, 2);
        if (type == 4) {
            EXPECT_EQ(length, 2);
            EXPECT_EQ(Hex(r, 3, 4), 0);
            upper = static_cast<long long>(Hex(r, 9, 4)) << 16;
            ++segments;
            continue;
        }
        EXPECT_EQ(type, 0) << r;
        EXPECT_LE(length, 16);
        EXPECT_EQ(upper + Hex(r, 3, 4), expected) << r;
        EXPECT_LE((expected & 0xFFFF) + length, 0x10000) << "a record crosses 64 KiB: " << r;
        for (int k = 0; k < length; ++k)
            data.push_back(static_cast<std::uint8_t>(Hex(r, 9 + 2 * static_cast<std::size_t>(k), 2)));
        expected += length;
    }
    if (segmentsSeen)
        *segmentsSeen = segments;
    return data;
}

Bytes ReadKhfLines(const std::string& file) {
    Bytes data;
    for (const std::string& line : CrLfLines(file)) {
        EXPECT_EQ(line.size(), 2u) << line;
        data.push_back(static_cast<std::uint8_t>(Hex(line, 0, 2)));
    }
    return data;
}

Bytes ReadCArray(const std::string& file) {
    Bytes data;
    for (const std::string& line : CrLfLines(file)) {
        std::istringstream words(line);
        int entries = 0;
        for (std::string w; words >> w; ++entries) {
            EXPECT_EQ(w.substr(0, 2), "0x") << w;
            data.push_back(static_cast<std::uint8_t>(Hex(w, 2, 2)));
        }
        EXPECT_LE(entries, 8);
    }
    return data;
}

std::uint8_t Reverse(std::uint8_t v) {
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (v & (1 << i))
            r = static_cast<std::uint8_t>(r | (0x80 >> i));
    return r;
}

class MultiChip : public ::testing::Test {
protected:
    void SetUp() override {
        Folders::SetProgramFolder(std::string(KV_SOURCE_DIR) + "/bin/");
        Singleton<ChipManager>::Reset();
        Singleton<ConfigDataEnvironment>::Reset();
        auto& env = Singleton<ConfigDataEnvironment>::Instance();
        env.chipPreference = [] { return ChipPreference{}; };
        routing = std::make_unique<FixedImageRouting>();
        // Both families, as a board chain of four chips would hold them.
        for (int type : {0, 9, 4, 10}) {
            chip* c = Singleton<ChipManager>::Instance().AddChip(
                std::make_unique<chip>(type, 60.0 * static_cast<double>(chips.size()), 0));
            chips.push_back(c);
        }
    }
    void TearDown() override {
        routing.reset();
        Singleton<ChipManager>::Reset();
        Singleton<ConfigDataEnvironment>::Reset();
        Folders::SetProgramFolder("");
    }

    // Each chip's file stream with the settings.
    std::vector<ChipConfigData> Streams(const ChipConfigSettings& s) {
        std::vector<ChipConfigData> out;
        for (chip* c : chips) {
            RouteChipForConfiguration(*c);
            ChipConfigData data(s);
            data.BuildForChip(*c, false, -1);
            out.push_back(data);
        }
        return out;
    }
    // What a file of the streams holds: the header zeros, each stream with
    // one zero behind it, the last with the trailer zeros.
    static Bytes Expected(const std::vector<ChipConfigData>& streams, const ChipConfigSettings& s) {
        Bytes bytes(static_cast<std::size_t>(s[ChipConfigSettings::headerByteCount]), 0);
        for (std::size_t i = 0; i < streams.size(); ++i) {
            const Bytes& st = streams[i].GetStream();
            bytes.insert(bytes.end(), st.begin(), st.end());
            bytes.insert(bytes.end(),
                         i + 1 == streams.size()
                             ? static_cast<std::size_t>(s[ChipConfigSettings::trailerByteCount])
                             : 1u,
                         0);
        }
        return bytes;
    }
    static std::string File(const std::vector<ChipConfigData>& streams, int code, int& address) {
        std::string file;
        for (std::size_t i = 0; i < streams.size(); ++i)
            streams[i].WriteToFile(file, code, address, i == 0, i + 1 == streams.size());
        return file;
    }

    std::vector<chip*> chips;
    std::unique_ptr<FixedImageRouting> routing;
};

} // namespace

TEST_F(MultiChip, EveryFormReadsBackToTheSameBytes) {
    ChipConfigSettings s;
    s[ChipConfigSettings::headerByteCount] = 3;
    s[ChipConfigSettings::trailerByteCount] = 2;
    s[ChipConfigSettings::useCRC] = 1;
    for (int zeroSkipping : {1, 0}) {
        s[ChipConfigSettings::zeroSkipping] = zeroSkipping;
        std::vector<ChipConfigData> streams = Streams(s);
        const Bytes expected = Expected(streams, s);
        Bytes reversed;
        for (std::uint8_t b : expected)
            reversed.push_back(Reverse(b));
        for (int code = 0; code < kConfigFormatCount; ++code) {
            const int start = code == kFormatIntelHex ? 0x0000 : 0x0100;
            int address = start;
            const std::string file = File(streams, code, address);
            const ConfigFormatInfo* form = FindConfigFormat(code);
            const Bytes& want = form->reversed ? reversed : expected;
            Bytes got;
            switch (code) {
            case kFormatKhf:
            case kFormatKhfReversed:
                got = ReadKhfLines(file);
                break;
            case kFormatS1:
            case kFormatS1Reversed:
            case kFormatS2:
            case kFormatS2Reversed:
                got = ReadSRecords(file, code >= kFormatS2, start);
                break;
            case kFormatBinary:
            case kFormatBinaryReversed:
                got.assign(file.begin(), file.end());
                break;
            case kFormatIntelHex:
                got = ReadIntelHex(file, start);
                break;
            case kFormatCArray:
                got = ReadCArray(file);
                break;
            }
            EXPECT_EQ(got, want) << form->filter << " zero skipping " << zeroSkipping;
            if (form->recordForm) {
                EXPECT_EQ(address, start + static_cast<int>(expected.size())) << form->filter;
            }
        }
    }
}

TEST_F(MultiChip, KhfFilesOfSingleChipsReadBackAsStates) {
    fs::path dir = fs::temp_directory_path() / ("kv_khf_states_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ChipConfigSettings s;
    for (int type : {0, 2, 4, 5, 7, 9}) {
        chip* c = Singleton<ChipManager>::Instance().AddChip(std::make_unique<chip>(type, 0, 90));
        RouteChipForConfiguration(*c);
        for (int code : {kFormatKhf, kFormatKhfReversed}) {
            ChipConfigData data(s);
            data.BuildForChip(*c, false, -1);
            std::vector<const ChipConfigData*> one{&data};
            const std::string path = (dir / ("chip" + std::to_string(type) + ".khf")).string();
            ASSERT_TRUE(SaveConfigurationFile(path, one, code));
            StateKhfFile state;
            state.SetPath(path);
            std::string message;
            bool remove = true;
            ASSERT_TRUE(state.CheckValidity(message, remove)) << message;
            EXPECT_EQ(state.GetImage(), ConfigRamImage::FromBytes(data.GetRamImage())) << type;
            EXPECT_EQ(state.GetChipType(), type);
            EXPECT_EQ(state.GetAddress1(), c->GetID1());
            EXPECT_EQ(state.IsReversed(), code == kFormatKhfReversed);
        }
    }
    fs::remove_all(dir);
}

TEST_F(MultiChip, RecordAddressesAcrossChips) {
    ChipConfigSettings s;
    std::vector<ChipConfigData> streams = Streams(s);
    const Bytes expected = Expected(streams, s);
    ASSERT_GT(expected.size(), 1000u);

    // S1 from the highest start address the dialog takes: the chips would run
    // past FFFF. Nothing is rendered, whichever chip would cross.
    for (int code : {kFormatS1, kFormatS1Reversed}) {
        int address = 0xFC17;
        try {
            File(streams, code, address);
            ADD_FAILURE();
        } catch (const KvError& e) {
            EXPECT_NE(e.Text().find("does not fit into Motorola S1 records"), std::string::npos);
            EXPECT_NE(e.Text().find("past FFFF"), std::string::npos);
        }
    }
    // The same data fits exactly below the end of the field, and fails one above.
    int fits = 0x10000 - static_cast<int>(expected.size());
    const std::string s1 = File(streams, kFormatS1, fits);
    EXPECT_EQ(ReadSRecords(s1, false, 0x10000 - static_cast<int>(expected.size())), expected);
    int over = 0x10000 - static_cast<int>(expected.size()) + 1;
    EXPECT_THROW(File(streams, kFormatS1, over), KvError);
    int s2Start = 0x1000000 - static_cast<int>(expected.size()) + 1;
    EXPECT_THROW(File(streams, kFormatS2, s2Start), KvError);
    s2Start = 0xFFFC17;
    EXPECT_THROW(File(streams, kFormatS2Reversed, s2Start), KvError);
    // A single chip's check also holds when only its own data would cross.
    int single = 0xFFFF;
    std::string untouched;
    EXPECT_THROW(streams[0].WriteToFile(untouched, kFormatS1, single, true, true), KvError);
    EXPECT_TRUE(untouched.empty());
    EXPECT_EQ(single, 0xFFFF);

    // Intel HEX crosses 64 KiB with an extended linear address record and
    // reads back to the same bytes.
    int address = 0xFC17;
    int segments = 0;
    const std::string hex = File(streams, kFormatIntelHex, address);
    EXPECT_EQ(ReadIntelHex(hex, 0xFC17, &segments), expected);
    EXPECT_EQ(segments, 1);
    EXPECT_NE(hex.find(":020000040001F9\r\n"), std::string::npos);
    EXPECT_EQ(address, 0xFC17 + static_cast<int>(expected.size()));
}
