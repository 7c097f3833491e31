// A fuzzer's input as a read-only stream, or as a file in a private temp folder.
#include "memstream.h"

#include <cstdlib>
#include <filesystem>

namespace {

// fmemopen wants a writable buffer even for reading; the input is never written.
char emptyBuffer[1];

void removeTempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(fuzzTempFolder(), ignored);
}

}   // namespace

std::FILE* openInputStream(const uint8_t* data, size_t size)
{
    void* buffer = size > 0 ? const_cast<uint8_t*>(data) : static_cast<void*>(emptyBuffer);
    return fmemopen(buffer, size, "r");
}

const std::string& fuzzTempFolder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "skeleton-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return pattern;
    }();
    static const bool cleanupRegistered = (std::atexit(removeTempFolder), true);
    (void)cleanupRegistered;
    return folder;
}

std::string writeInputFile(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = fuzzTempFolder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    return path;
}
