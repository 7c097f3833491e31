// The words of a line of a plan or ring source, and the numbers in them.
#include "tokens.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

std::vector<std::string> tokensOf(const std::string& line)
{
    std::istringstream in(line.substr(0, line.find('#')));
    std::vector<std::string> tokens;
    std::string token;
    while (in >> token)
        tokens.push_back(token);
    return tokens;
}

bool parseInteger(const std::string& token, int64_t* value)
{
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(token.c_str(), &end, 10);
    if (end == token.c_str() || *end != '\0' || errno == ERANGE)
        return false;
    *value = v;
    return true;
}

bool parseReal(const std::string& token, double* value)
{
    char* end = nullptr;
    const double v = std::strtod(token.c_str(), &end);
    if (end == token.c_str() || *end != '\0' || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}
