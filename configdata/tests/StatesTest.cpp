// KHF files read back as configurations and as states: every accepted part in
// both forms and with both check kinds, every message of the reader, the words
// of a KHF file, and the chip and KHF-file states with their names, links and
// order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "circuit/ChipManager.h"
#include "configdata/ChipConfigData.h"
#include "configdata/KhfFile.h"
#include "configdata/States.h"
#include "configdata/testing/TestRouting.h"
#include "foundation/KvError.h"
#include "foundation/Singleton.h"
#include "platform/Folders.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The defaults matter to the reader: configType 0 gives a file that reads back, while 1 gives the
// stream refused with kKhfNotPrimary in the message test.
ChipConfigSettings FileSettings(bool zeroSkipping, bool crc, int configType = 0) {
    ChipConfigSettings s;
    s[ChipConfigSettings::zeroSkipping] = zeroSkipping;
    s[ChipConfigSettings::useCRC] = crc;
    s[ChipConfigSettings::configType] = configType;
    return s;
}

// The KHF file bytes of one primary stream of an image (default dummy bytes).
std::string KhfOf(const ConfigRamImage& image, int chipType, int address1, bool reversed,
                  bool zeroSkipping = true, bool crc = true, int configType = 0) {
    // Zero skipping and CRC are passed twice, in the settings and again to the build call. Both
    // places take the same parameters, so the two cannot disagree in a test.
    ChipConfigData data(FileSettings(zeroSkipping, crc, configType));
    data.BuildPrimaryFromImage(image.bytes, chipType, address1, zeroSkipping, crc);
    std::string file;
    int address = 0;
    data.WriteToFile(file, reversed ? kFormatKhfReversed : kFormatKhf, address, true, true);
    return file;
}

// Gives the reader's error text, or an empty string when the text was accepted, so a row that
// wrongly reads without error shows up as a mismatch in the caller's comparison.
std::string Message(const std::string& text) {
    try {
        ReadKhfConfiguration(text);
    } catch (const KvError& e) {
        return e.Text();
    }
    return "";
}

// Each test starts from a fresh ConfigDataEnvironment and an empty place for its files. The
// singleton is reset on both sides, so the replaced chipPreference does not reach tests that run
// later in the same process. The folder name joins process id and test name, which keeps parallel
// runs apart.
class Khf : public ::testing::Test {
protected:
    void SetUp() override {
        Singleton<ConfigDataEnvironment>::Reset();
        // Every call answers with a default-constructed preference, so results do not depend on
        // preferences set elsewhere.
        Singleton<ConfigDataEnvironment>::Instance().chipPreference = [] {
            return ChipPreference{};
        };
        scratch = fs::temp_directory_path() /
                  ("khf-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(scratch);
    }
    void TearDown() override {
        Singleton<ConfigDataEnvironment>::Reset();
        fs::remove_all(scratch);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = (scratch / name).string();
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the path is returned. Opening it again truncates, which KhfFileStates uses to
        // replace a good file with a bad one under the same name.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    fs::path scratch;
};

} // namespace

// ---- Read back --------------------------------------------------------------------------

TEST_F(Khf, EveryAcceptedPartReadsBackInBothForms) {
    struct Row {
        int chipType;
        bool zeroSkipping, crc;
    };
    const Row rows[] = {{0, true, true},  {0, false, false}, {2, true, false}, {4, true, true},
                        {5, false, true}, {7, true, true},   {9, true, true},  {9, false, false}};
    for (const Row& r : rows) {
        // Pattern and address both follow the chip type, so an image or address taken from another
        // row would not match. Type 9, for example, uses pattern 12 and address 0x49.
        const ConfigRamImage image = FixedImageRouting::PatternImage(r.chipType + 3);
        for (bool reversed : {false, true}) {
            KhfConfiguration read =
                ReadKhfConfiguration(KhfOf(image, r.chipType, 0x40 + r.chipType, reversed,
                                           r.zeroSkipping, r.crc));
            EXPECT_EQ(read.image, image) << r.chipType << " reversed " << reversed;
            EXPECT_EQ(read.chipType, r.chipType);
            EXPECT_EQ(read.address1, 0x40 + r.chipType);
            EXPECT_EQ(read.reversed, reversed);
        }
    }
}

TEST_F(Khf, DummyLinesAndCommaSeparatedWords) {
    ConfigRamImage image;
    image.At(3, 5) = 0x99;
    std::string file = KhfOf(image, 0, 0x21, false);
    // Five "00" lines, the stream, one "00" line, all ending in CR LF.
    EXPECT_EQ(file.substr(0, 20), "00\r\n00\r\n00\r\n00\r\n00\r\n");
    // Each dummy line is four characters, two digits and CR LF, so five of them end at offset 20
    // and the synch word follows there.
    EXPECT_EQ(file.substr(20, 4), "D5\r\n");
    EXPECT_EQ(ReadKhfConfiguration(file).image, image);
    // The same bytes as comma-separated text on one line, and a word read whole
    // however long it is.
    std::string commas;
    for (std::string_view w : KhfWords(file))
        commas += std::string(w) + ", ";
    EXPECT_EQ(ReadKhfConfiguration(commas).image, image);
    // Thirty zeros run straight into the D5 of the stream and make one word of 32 digits. The
    // image still reads back, so the word must count with its value D5 and not be cut at some
    // length.
    std::string longWord = "000000000000000000000000000000" + file.substr(20);
    EXPECT_EQ(ReadKhfConfiguration(longWord).image, image);
}

TEST_F(Khf, EveryMessageOfTheReader) {
    ConfigRamImage image;
    image.At(2, 0) = 0x12;
    const std::string good = KhfOf(image, 0, 1, false);
    const std::string stream = good.substr(20); // without the leading dummy lines
    struct Row {
        std::string name, text, message;
    };
    // The handwritten rows show the layout: a header, then per block a start byte, a bank, a count
    // and the data. The low five bits of the start byte give the byte within the bank, so 9F 17 02
    // means byte 31 of bank 23, two bytes, the second of which has no place. The row that ends in
    // a block loses 12 characters, which is three lines: the closing dummy and the last two bytes
    // of the stream.
    const Row rows[] = {
        {"two configurations", good + good, kKhfMultipleConfigurations},
        {"dynamic (no identification)", KhfOf(image, 0, 1, false, true, true, 1),
         kKhfNotPrimary},
        {"static part", KhfOf(image, 1, 1, false), kKhfStaticChip},
        {"static second family", KhfOf(image, 10, 1, false), kKhfStaticChip},
        {"unknown part", KhfOf(image, 11, 1, false), kKhfInvalidJtag},
        {"other silicon version", "D5 B7 22 00 40 01 05 80 00 01 00 2A", kKhfInvalidJtag},
        {"no synch", "00\n00\n12\n34\n", kKhfNoConfiguration},
        {"empty", "", kKhfNoConfiguration},
        {"ends in the header", "D5 B7 22", kKhfPrematureEnd},
        {"ends in a block", stream.substr(0, stream.size() - 12), kKhfPrematureEnd},
        {"ends before the CRC", "D5 B7 22 00 30 01 05 A0 00 01 12 AB", kKhfPrematureEnd},
        {"bank 24", "D5 B7 22 00 30 01 05 80 18 01 12 2A", kKhfBlockOutsideImage},
        {"runs past byte 31 of bank 23", "D5 B7 22 00 30 01 05 9F 17 02 01 02 2A",
         kKhfBlockOutsideImage},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Message(r.text), r.message) << r.name;
    // The last byte of the image is the last one a block may reach.
    KhfConfiguration last = ReadKhfConfiguration("D5 B7 22 00 30 01 05 9E 17 02 01 02 2A");
    // 9E is byte 30, so two bytes fill 30 and 31 exactly. The refused row above differs by
    // starting one byte later.
    EXPECT_EQ(last.image.At(23, 30), 0x01);
    EXPECT_EQ(last.image.At(23, 31), 0x02);
    // A block of 256 bytes (count 00) runs on through the next banks.
    std::string full = "D5 B7 22 00 30 01 05 90 02 00";
    for (int i = 0; i < 256; ++i)
        full += " 7";
    KhfConfiguration run = ReadKhfConfiguration(full + " 2A");
    // The block starts at bank 2, byte 16, which is offset 2 * 32 + 16 = 80. Its last byte is at
    // 80 + 255 = 335, or bank 10, byte 15. The bytes just before and just after must stay zero.
    EXPECT_EQ(run.image.At(2, 15), 0x00);
    EXPECT_EQ(run.image.At(2, 16), 0x07);
    EXPECT_EQ(run.image.At(10, 15), 0x07);
    EXPECT_EQ(run.image.At(10, 16), 0x00);
}

TEST_F(Khf, FilesThatCannotBeRead) {
    EXPECT_THROW(ReadKhfConfigurationFile((scratch / "missing.khf").string()), KvError);
    // A file one byte beyond the bound (sparse: it costs no disk space) is
    // refused before a byte of it is read, as a folder is.
    const std::filesystem::path huge = scratch / "huge.khf";
    // The temporary stream closes here, before the file is resized, so no buffered write can
    // follow the resize.
    std::ofstream(huge) << "D5";
    std::filesystem::resize_file(huge, kMaxKhfFileBytes + 1);
    for (const std::filesystem::path& path : {scratch, huge}) {
        try {
            ReadKhfConfigurationFile(path.string());
            ADD_FAILURE() << path;
        } catch (const KvError& e) {
            EXPECT_EQ(e.Text(), kKhfCannotOpen) << path;
        }
    }
    std::filesystem::remove(huge);
}

TEST_F(Khf, WordsAsBytesForTheDownloadOfAKhfFile) {
    EXPECT_EQ(KhfTextBytes("D5\nB7\n22\n"), (Bytes{0xD5, 0xB7, 0x22}));
    EXPECT_EQ(KhfTextBytes("D5\r\nB7\r\n22"), (Bytes{0xD5, 0xB7, 0x22}));
    EXPECT_EQ(KhfTextBytes("D5, B7, 22,"), (Bytes{0xD5, 0xB7, 0x22}));
    // A 0x prefix and a single digit are accepted, and a word above FF keeps its low byte: 1FF
    // becomes FF.
    EXPECT_EQ(KhfTextBytes("0x5 1FF"), (Bytes{0x05, 0xFF}));
    EXPECT_EQ(KhfTextBytes(""), Bytes{});
    // A comma may end a word but not begin one, so "D5 ,B7" is refused although "D5, B7" reads.
    for (const char* bad : {"XYZ", "D5 XYZ", "D5 -1", "D5 ,B7"}) {
        try {
            KhfTextBytes(bad);
            ADD_FAILURE() << bad;
        } catch (const KvError& e) {
            EXPECT_EQ(e.Text(), kKhfNotAKhfFile) << bad;
        }
    }
    // The single-word conversion is lenient where KhfTextBytes throws: a word without hexadecimal
    // digits counts as 0.
    EXPECT_EQ(KhfWordValue("zz"), 0);
    EXPECT_EQ(KhfWordValue("AB,"), 0xAB);
}

// ---- States --------------------------------------------------------------------------

TEST_F(Khf, KhfFileStates) {
    ConfigRamImage image = FixedImageRouting::PatternImage(4);
    const std::string path = Write("filter.khf", KhfOf(image, 9, 0x33, true));
    StateKhfFile state;
    // Setting a path does not read the file. Address and chip type keep these starting values
    // until CheckValidity has read it.
    EXPECT_EQ(state.GetAddress1(), 0);
    EXPECT_EQ(state.GetChipType(), -1);
    state.SetPath(path);
    EXPECT_EQ(state.GetName(), "filter");
    EXPECT_EQ(state.GetTypeName(), "KHF File");
    EXPECT_EQ(state.GetPersistText(), path);
    std::string message;
    bool remove = true;
    ASSERT_TRUE(state.CheckValidity(message, remove));
    EXPECT_EQ(state.GetAddress1(), 0x33);
    EXPECT_EQ(state.GetChipType(), 9);
    EXPECT_TRUE(state.IsReversed());
    ConfigRamImage produced;
    // The name is not matched against the state's one sub-state, so any text yields the file's
    // image.
    state.ProduceImage(produced, "any name");
    EXPECT_EQ(produced, image);
    std::vector<std::string> subStates;
    state.AppendSubStateNames(subStates);
    EXPECT_EQ(subStates, std::vector<std::string>{"filter"});
    EXPECT_TRUE(state.HasSubState("filter"));
    EXPECT_FALSE(state.HasSubState("Filter"));

    // A file that turns bad: its message, and the state asks to be removed.
    Write("filter.khf", KhfOf(image, 9, 0x33, false) + KhfOf(image, 9, 0x34, false));
    // Set to the opposite of the expected result, so the true below must come from the call.
    remove = false;
    EXPECT_FALSE(state.CheckValidity(message, remove));
    EXPECT_EQ(message, kKhfMultipleConfigurations);
    EXPECT_TRUE(remove);
    // A failed check also drops the chip type learned from the earlier good file.
    EXPECT_EQ(state.GetChipType(), -1);

    StateKhfFile restored;
    // Restoring takes the path as it stands and succeeds without opening the file.
    ASSERT_TRUE(restored.RestoreFromText("/designs/a/lowpass.khf"));
    EXPECT_EQ(restored.GetName(), "lowpass");
    EXPECT_EQ(restored.GetAddress1(), 0); // read only by CheckValidity
    StateKhfFile bare;
    bare.SetPath("lowpass.khf");
    EXPECT_EQ(bare.GetName(), "lowpass");
    StateKhfFile later;
    later.SetPath("/designs/b/highpass.khf");
    // The whole path decides, not the displayed name: by name, highpass would come before lowpass,
    // but folder a comes before folder b.
    EXPECT_LT(restored.Compare(later), 0) << "paths compare byte for byte";
    EXPECT_GT(later.Compare(restored), 0);
    StateKhfFile upper;
    upper.SetPath("/designs/B/highpass.khf");
    // 'B' is 0x42 and 'b' is 0x62, so the upper-case folder sorts first. Folding case would make
    // the two paths equal and the result 0.
    EXPECT_LT(upper.Compare(later), 0) << "no folding of case";
    EXPECT_EQ(restored.Compare(restored), 0);
}

TEST_F(Khf, ChipStatesFollowTheirChip) {
    // The program folder and the chip manager are shared by the whole process, and TearDown does
    // not touch them. The test therefore puts both back itself in its last two lines. Its checks
    // are EXPECT, not ASSERT, so a failed one does not skip that.
    Folders::SetProgramFolder(std::string(KV_SOURCE_DIR) + "/bin/");
    Singleton<ChipManager>::Reset();
    ChipManager& chips = Singleton<ChipManager>::Instance();
    // The manager takes ownership. The raw pointers a and b are valid only as long as it keeps the
    // chips.
    chip* a = chips.AddChip(std::make_unique<chip>(0, 0, 0));
    chip* b = chips.AddChip(std::make_unique<chip>(9, 80, 0));
    a->SetName("Alpha");
    b->SetName("Beta");
    StateChip sa, sb;
    sa.SetChip(a);
    sb.SetChip(b);
    EXPECT_EQ(sa.GetName(), "Alpha");
    EXPECT_EQ(sa.GetTypeName(), "Chip");
    EXPECT_EQ(sa.GetChipType(), 0);
    EXPECT_EQ(sb.GetChipType(), 9);
    EXPECT_EQ(sa.GetAddress1(), a->GetID1());
    // Two states of the same type are ordered by name. Between types the type name decides, as the
    // next comparison with a KHF file state shows.
    EXPECT_LT(sa.Compare(sb), 0);
    EXPECT_GT(sb.Compare(sa), 0);
    StateKhfFile khf;
    EXPECT_LT(sa.Compare(khf), 0) << "\"Chip\" < \"KHF File\"";
    EXPECT_GT(khf.Compare(sa), 0);

    // The image: the chip routed again, with its chip-level bits.
    FixedImageRouting routing;
    ConfigRamImage produced;
    sa.ProduceImage(produced, "Alpha");
    // The reference is built from the same chip after sa has routed it, and the count of one below
    // covers both calls, so building it must not route again.
    ChipConfigData reference(false);
    reference.BuildForChip(*a, false, -1);
    EXPECT_EQ(produced, ConfigRamImage::FromBytes(reference.GetRamImage()));
    EXPECT_EQ(routing.Routed().size(), 1u);

    // Renamed: followed; restored from text: found again by name; deleted: gone.
    a->SetName("Gamma");
    std::string message;
    bool remove = true;
    EXPECT_TRUE(sa.CheckValidity(message, remove));
    EXPECT_EQ(sa.GetName(), "Gamma");
    EXPECT_EQ(sa.GetPersistText(), "Gamma");
    StateChip restored;
    // The text holds only a name. The link to the chip stays null until CheckValidity looks the
    // name up.
    restored.RestoreFromText("Beta");
    EXPECT_EQ(restored.GetChip(), nullptr);
    EXPECT_TRUE(restored.CheckValidity(message, remove));
    EXPECT_EQ(restored.GetChip(), b);
    // The state still refers to the removed chip, so the next check has to notice the loss without
    // using the old pointer.
    chips.RemoveChip(b);
    remove = false;
    EXPECT_FALSE(restored.CheckValidity(message, remove));
    EXPECT_EQ(message, "The chip no longer exists.");
    EXPECT_TRUE(remove);
    EXPECT_THROW(restored.ProduceImage(produced, "Beta"), KvError);
    Singleton<ChipManager>::Reset();
    Folders::SetProgramFolder("");
}
