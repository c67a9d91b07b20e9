/*
 * Exercises a small COM layer from the client's side: text to BSTR and back, VARIANT copies, the
 * pending error object, class creation by CLSID and the printed form of GUIDs. The error object
 * and the server folder outlive a single test, so the cases that set them take the object or reset
 * the folder before they end. Strings and interface pointers that are handed out are freed by the
 * test that received them.
 */
#include "platform/com/KvCom.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const CLSID kProgramClass = {
    0x2D8C5F40, 0x71AE, 0x4E3B, {0xA9, 0xC6, 0x0F, 0x5B, 0x3E, 0x82, 0xD7, 0x11}};

TEST(KvComStrings, BytesSurviveTheRoundTrip) {
    std::string text("a\xE9\x01z\n", 5);
    BSTR s = BstrFromText(text);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 5u);
    // One unit per byte, by value. A lone 0xE9 is not valid UTF-8, so decoding the text as UTF-8
    // could not give this unit.
    EXPECT_EQ(s[1], 0xE9);
    EXPECT_EQ(TextFromBstr(s, SysStringLen(s)), text);
    SysFreeString(s);
    // A null BSTR stands for the empty string: its length is 0 and freeing it does nothing.
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(KvComStrings, ZeroFilledWithoutTextAndBytesBelow256Only) {
    BSTR s = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    // Index 3 is the terminator, which is allocated beyond the three units asked for.
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(s[i], 0) << i;
    s[0] = 255;
    // 255 is the last value that fits a byte. Keeping just the low byte would turn 256 into a NUL;
    // it must become a question mark.
    s[1] = 256;
    s[2] = 0x20AC;
    EXPECT_EQ(TextFromBstr(s, 3), "\xFF??");
    SysFreeString(s);
}

TEST(KvComVariant, ClearFreesAndCopyDuplicates) {
    VARIANT a, b;
    VariantInit(&a);
    VariantInit(&b);
    a.vt = VT_BSTR;
    a.bstrVal = BstrFromText("text");
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    // Each VARIANT must own its string: with a shared pointer the two clears below would free it
    // twice.
    EXPECT_NE(a.bstrVal, b.bstrVal);
    EXPECT_EQ(TextFromBstr(b.bstrVal), "text");
    VariantClear(&a);
    VariantClear(&b);
    EXPECT_EQ(a.vt, VT_EMPTY);
}

TEST(KvComErrorInfo, IsTakenOncePerThread) {
    EXPECT_EQ(KvReportError(E_FAIL, IID_IUnknown, "Formulex", "went wrong"), E_FAIL);
    std::string source;
    EXPECT_EQ(KvTakeErrorDescription(&source), "went wrong");
    EXPECT_EQ(source, "Formulex");
    IErrorInfo* none = nullptr;
    // Taking the description also removed the pending object, so nothing is left to fetch.
    EXPECT_EQ(GetErrorInfo(0, &none), S_FALSE);
    EXPECT_EQ(none, nullptr);
}

TEST(KvComErrorInfo, CarriesTheInterfaceIdOfTheFailure) {
    KvReportError(E_FAIL, IID_IDispatch, "Formulex", "went wrong");
    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    GUID guid{};
    EXPECT_EQ(info->GetGUID(&guid), S_OK);
    EXPECT_EQ(GuidToString(guid), GuidToString(IID_IDispatch));
    info->Release();
}

TEST(KvComCreate, UnknownClassAndMissingLibraryAreNotRegistered) {
    // Starts as a junk non-null pointer, so the null check below proves that a failed call writes
    // its result.
    IDispatch* object = reinterpret_cast<IDispatch*>(1);
    CLSID other = kProgramClass;
    // Flips the lowest bit: 0x2D8C5F40 becomes 0x2D8C5F41.
    other.Data1 ^= 1;
    EXPECT_EQ(
        CoCreateInstance(other, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, (void**)&object),
        REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);

    auto empty = std::filesystem::temp_directory_path() / "kvcom_empty_server_folder";
    std::filesystem::create_directories(empty);
    KvComSetServerFolder(empty.string());
    EXPECT_EQ(KvComServerFolder(), empty.string());
    EXPECT_EQ(CoCreateInstance(kProgramClass, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                               (void**)&object),
              REGDB_E_CLASSNOTREG);
    KvComSetServerFolder("");
    EXPECT_NE(KvComServerFolder(), empty.string());
    // Unset, it is the folder of the running program.
    EXPECT_EQ(KvComServerFolder(),
              std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
}

TEST(KvComGuid, RegistryForm) {
    // Of the last eight bytes, the first two form the fourth group and the other six the fifth.
    EXPECT_EQ(GuidToString(kProgramClass), "{2D8C5F40-71AE-4E3B-A9C6-0F5B3E82D711}");
}

// The interface ids keep the values that every COM component and client uses.
TEST(KvComGuid, WellKnownInterfaceIds) {
    static const struct {
        const IID& iid;
        const char* text;
    } rows[] = {
        {IID_IUnknown, "{00000000-0000-0000-C000-000000000046}"},
        {IID_IClassFactory, "{00000001-0000-0000-C000-000000000046}"},
        {IID_IDispatch, "{00020400-0000-0000-C000-000000000046}"},
        {IID_IErrorInfo, "{1CF2B120-547D-101B-8E65-08002B2BD119}"},
        {IID_ICreateErrorInfo, "{22F03340-547D-101B-8E65-08002B2BD119}"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(GuidToString(r.iid), r.text);
}

} // namespace
