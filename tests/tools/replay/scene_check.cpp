// Replays a regression scene and compares its trace with the expected one, turn by turn.
//
//   replay-scene-check REPLAY DATA SCENE.txt EXPECTED.jsonl ACTUAL.jsonl
//
// Runs REPLAY --data DATA --trace ACTUAL.jsonl SCENE.txt, then reports the
// first turn and key where the two traces differ, with the command that
// shows that turn as a picture. Exit code 0 when they agree.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Splits one flat JSON object of numbers and strings into its keys and values, in order.
Fields splitFields(const std::string& line)
{
    Fields fields;
    size_t i = line.find('{');
    while (i != std::string::npos && i < line.size()) {
        const size_t keyStart = line.find('"', i);
        if (keyStart == std::string::npos)
            break;
        const size_t keyEnd = line.find('"', keyStart + 1);
        const size_t colon = line.find(':', keyEnd);
        if (keyEnd == std::string::npos || colon == std::string::npos)
            break;
        size_t valueEnd = line.find_first_of(",}", colon + 1);
        if (line[colon + 1] == '"')
            valueEnd = line.find('"', colon + 2) + 1;
        fields.emplace_back(line.substr(keyStart + 1, keyEnd - keyStart - 1),
                            line.substr(colon + 1, valueEnd - colon - 1));
        i = valueEnd;
    }
    return fields;
}

std::vector<std::string> readLines(const std::string& path, bool* ok)
{
    std::ifstream file(path);
    *ok = static_cast<bool>(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

std::string quote(const std::string& word)
{
    return "'" + word + "'";
}

// The first difference of two trace lines of the same turn; empty when equal.
std::string compareLine(const std::string& expected, const std::string& actual)
{
    const Fields want = splitFields(expected);
    const Fields got = splitFields(actual);
    for (size_t k = 0; k < want.size() || k < got.size(); ++k) {
        if (k >= want.size())
            return "extra key " + got[k].first;
        if (k >= got.size())
            return "missing key " + want[k].first;
        if (want[k].first != got[k].first)
            return "key " + got[k].first + " where " + want[k].first + " was expected";
        if (want[k].second != got[k].second)
            return want[k].first + " is " + got[k].second + ", expected " + want[k].second;
    }
    return {};
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fputs("usage: replay-scene-check REPLAY DATA SCENE.txt EXPECTED.jsonl ACTUAL.jsonl\n", stderr);
        return 64;
    }
    const std::string replay = argv[1], data = argv[2], scene = argv[3], expectedPath = argv[4],
                      actualPath = argv[5];
    const std::string command =
        quote(replay) + " --data " + quote(data) + " --trace " + quote(actualPath) + " " + quote(scene);
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s: the replay ended with status %d\n", scene.c_str(),
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return 1;
    }
    bool expectedOk = false, actualOk = false;
    const std::vector<std::string> expected = readLines(expectedPath, &expectedOk);
    const std::vector<std::string> actual = readLines(actualPath, &actualOk);
    if (!expectedOk || !actualOk) {
        std::fprintf(stderr, "%s: cannot read %s\n", scene.c_str(),
                     expectedOk ? actualPath.c_str() : expectedPath.c_str());
        return 1;
    }
    for (size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
        const std::string difference = compareLine(expected[i], actual[i]);
        if (difference.empty())
            continue;
        std::fprintf(stderr,
                     "%s: turn %zu differs: %s\n"
                     "  expected %s\n  actual   %s\n"
                     "Look at that turn before updating the expected trace:\n  %s --data %s --shot "
                     "%zu=turn%zu.png %s\n",
                     scene.c_str(), i + 1, difference.c_str(), expected[i].c_str(), actual[i].c_str(),
                     quote(replay).c_str(), quote(data).c_str(), i + 1, i + 1, quote(scene).c_str());
        return 1;
    }
    if (expected.size() != actual.size()) {
        std::fprintf(stderr, "%s: %zu turns expected, %zu replayed\n", scene.c_str(), expected.size(),
                     actual.size());
        return 1;
    }
    std::printf("%s: %zu turns agree\n", scene.c_str(), actual.size());
    return 0;
}
