// The headless platform's record of calls, shared by its framework and sound parts.
#pragma once
#include <string>

namespace headless {

void recordCall(const std::string& entry);
// Handles count from 1 again.
void resetSoundHandles();
// True when the configuration asks this call to fail.
bool shouldFail(const char* call);

// "name(arg,arg,...)" for the record.
template <typename... Args>
std::string describeCall(const char* name, Args... args)
{
    std::string entry = name;
    entry += '(';
    bool first = true;
    ((entry += (first ? "" : ","), entry += std::to_string(args), first = false), ...);
    entry += ')';
    return entry;
}

}   // namespace headless
