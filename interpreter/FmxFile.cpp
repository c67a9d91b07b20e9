// .Fmx program files.
#include "interpreter/FmxFile.h"

#include "interpreter/FormulexCodes.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace evalx {

namespace {
// Moves program text between a string and a file as raw bytes and reports file failures as a
// Status that holds a table code and a detail. Loading fills a local buffer and hands it over only
// when the whole file has arrived. Saving writes a sibling temporary file and renames it over the
// target.
Status FileStatus(std::uint32_t code, std::string detail) {
    Status s;
    s.code = code;
    s.detail = std::move(detail);
    return s;
}
} // namespace

Status LoadFmxFile(const std::string& path, std::string& text) {
    if (path.empty())
        return FileStatus(formulex::FMX_E_NOFILENAME, "");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return FileStatus(formulex::FMX_E_FILE, "'" + path + "'");
    auto size = std::filesystem::file_size(path, ec);
    // A failed file_size returns the largest uintmax_t, so ec decides whether the detail says "too
    // large".
    if (ec || size > kMaxFmxFileBytes)
        return FileStatus(formulex::FMX_E_FILE, "'" + path + "'" + (ec ? "" : " is too large"));
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return FileStatus(formulex::FMX_E_FILE, "'" + path + "'");
    std::string data(static_cast<std::size_t>(size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(size));
    // A file that shrank after file_size gives a short count and is refused, with text left
    // unchanged.
    if (static_cast<std::uintmax_t>(in.gcount()) != size)
        return FileStatus(formulex::FMX_E_FILE, "'" + path + "' could not be read");
    text = std::move(data);
    return {};
}

Status SaveFmxFile(const std::string& path, const std::string& text) {
    if (path.empty())
        return FileStatus(formulex::FMX_E_NOFILENAME, "");
    // The process id keeps two processes that save the same path from sharing a temporary file.
    std::string temp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return FileStatus(formulex::FMX_E_FILE, "'" + path + "'");
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return FileStatus(formulex::FMX_E_FILE, "'" + path + "' could not be written");
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return FileStatus(formulex::FMX_E_FILE, "'" + path + "' could not be replaced");
    }
    return {};
}

} // namespace evalx
