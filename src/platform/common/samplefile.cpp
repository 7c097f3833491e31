/*
 * Opens a sample through openDataFile, checks its size on the open handle, and reads it whole into
 * memory. Each refusal after a successful open goes through one helper that closes the file, so a
 * caller owns the handle only when it gets one back.
 */
#include "platform/common/samplefile.h"

#include <string>
#include <sys/stat.h>

#include "platform/datafile.h"

namespace {

std::FILE* refuse(std::FILE* file, const char* name, const std::string& fault, bool report)
{
    if (file != nullptr)
        std::fclose(file);
    if (report) {
        std::fprintf(stderr, "%s: %s; the game plays without sound\n", name, fault.c_str());
        std::fflush(stderr);
    }
    return nullptr;
}

}   // namespace

std::FILE* openSampleFile(const char* name, int64_t* size, bool report)
{
    std::string fault;
    std::FILE* file = openDataFile(name, "rb", &fault);
    // An empty fault means missing or unreadable, which stays silent even with report set.
    if (file == nullptr)
        return fault.empty() ? nullptr : refuse(nullptr, name, fault, report);
    struct stat status {};
    if (fstat(fileno(file), &status) != 0)
        return refuse(file, name, "cannot read file", report);
    *size = static_cast<int64_t>(status.st_size);
    if (*size == 0)
        return refuse(file, name, "empty sample", report);
    if (*size > largestSampleBytes)
        return refuse(file, name,
                      std::to_string(*size) + " bytes, more than the " + std::to_string(largestSampleBytes) +
                          " bytes a sample may have",
                      report);
    return file;
}

bool readSampleFile(const char* name, bool report, std::vector<uint8_t>* raw)
{
    int64_t size = 0;
    std::FILE* file = openSampleFile(name, &size, report);
    if (file == nullptr)
        return false;
    raw->assign(static_cast<size_t>(size), 0);
    const size_t got = std::fread(raw->data(), 1, raw->size(), file);
    std::fclose(file);
    // Cut to the bytes really read, so a short read leaves no made-up zeros at the end; nothing
    // read leaves raw empty and gives false.
    raw->resize(got);
    return !raw->empty();
}
