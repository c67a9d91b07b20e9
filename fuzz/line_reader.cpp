// The line reader of every text format: a file, plain or compressed and scrambled, opened as
// the program opens it, then walked line by line and token by token.
#include "foundation/ip_parse.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::WriteScratchFile(fuzz::Text(data, size));
    cStdioFileArray reader;
    const int lines = reader.Open(path);
    if (lines < 0)
        return 0;
    KV_FUZZ_EXPECT(lines == reader.GetLineCount(), reader.GetErrorText());
    ip_parse parser;
    std::string line;
    int count = 0;
    while (reader.NextLine(line)) {
        ++count;
        KV_FUZZ_EXPECT(!line.empty() && line.back() == '\n', "a line keeps its line end");
        parser.Tokenize(line);
        parser.GetKeywordIdOfString(line);
    }
    KV_FUZZ_EXPECT(count == lines, "every line is read once");
    // The same lines as one token stream.
    cStdioFileArray again;
    again.LoadFromLines("memoryfile.mem", reader.GetLines(), 1, lines + 1);
    std::string token, errors;
    while (parser.NextStreamToken(token, again, errors)) {
    }
    return 0;
}
