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
    EXPECT_EQ(s[1], 0xE9);
    EXPECT_EQ(TextFromBstr(s, SysStringLen(s)), text);
    SysFreeString(s);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(KvComVariant, ClearFreesAndCopyDuplicates) {
    VARIANT a, b;
    VariantInit(&a);
    VariantInit(&b);
    a.vt = VT_BSTR;
    a.bstrVal = BstrFromText("text");
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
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
    EXPECT_EQ(GetErrorInfo(0, &none), S_FALSE);
    EXPECT_EQ(none, nullptr);
}

TEST(KvComCreate, UnknownClassAndMissingLibraryAreNotRegistered) {
    IDispatch* object = reinterpret_cast<IDispatch*>(1);
    CLSID other = kProgramClass;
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
}

TEST(KvComGuid, RegistryForm) {
    EXPECT_EQ(GuidToString(kProgramClass), "{2D8C5F40-71AE-4E3B-A9C6-0F5B3E82D711}");
}

} // namespace
