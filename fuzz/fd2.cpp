// KorvaneFilter documents (.fd2 and the older line formats): a document that opens is saved
// and opened again; the reopened document saves the same text.
#include "filtertool/KorvaneFilterDoc.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FilterDocUi silent;
    CKorvaneFilterDoc document;
    document.SetUi(&silent);
    if (!document.OnOpenDocument(fuzz::WriteScratchFile(fuzz::Text(data, size), 0, ".fd2")))
        return 0;
    const std::string saved = fuzz::ScratchPath(1, ".fd2");
    KV_FUZZ_EXPECT(document.OnSaveDocument(saved), "an open document cannot be saved");
    CKorvaneFilterDoc reopened;
    reopened.SetUi(&silent);
    KV_FUZZ_EXPECT(reopened.OnOpenDocument(saved), "the saved document does not open");
    KV_FUZZ_EXPECT(document.Save("KorvaneFilterDoc", false) ==
                       reopened.Save("KorvaneFilterDoc", false),
                   "the reopened document differs");
    return 0;
}
