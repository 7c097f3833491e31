// The replay script parser: good lines, comments, and every way a line is refused.
#include <gtest/gtest.h>

#include "platform/keytable.h"
#include "script/script.h"

namespace {

// These short names let expected inputs read like the words of a script. Each test feeds text to
// parseScript and looks at the ScriptParse: either a script, whose line(i) unpacks one stored run
// into turns, line number and input, or an error with its line. Playback goes through lineForTurn
// and scriptTurnInput, which keep their place in a ScriptCursor that the tests carry from turn to
// turn in rising order. The last tests hold formatScriptLine and readScript to what parseScript
// makes of the same text.
constexpr int32_t up = keyUp, down = keyDown, left = keyLeft, right = keyRight, fire = keySpace;
constexpr int32_t enter = keyEnter, esc = keyEsc;

TEST(ReplayScript, ReadsTurnCountsHeldKeysAndPresses)
{
    const ScriptParse p = parseScript("# a walk\n"
                                      "\n"
                                      "3 up left   # comment after tokens\n"
                                      "1\n"
                                      "\t2\tfire down right +t +c\n"
                                      "1 +g +enter +esc\r\n"
                                      "5 +altenter up\n");
    ASSERT_TRUE(p.ok) << p.error;
    // Seven lines of text leave five entries, since the comment and the blank line are dropped.
    // The check must stop the test here, because the lines below index into the script.
    ASSERT_EQ(p.script.size(), 5u);
    // 3 + 1 + 2 + 1 + 5 turns.
    EXPECT_EQ(p.script.totalTurns, 12);

    const ScriptLine walk = p.script.line(0);
    EXPECT_EQ(walk.turns, 3);
    EXPECT_EQ(walk.lineNumber, 3);
    EXPECT_EQ(walk.input.held, (std::vector<int32_t>{up, left}));
    EXPECT_TRUE(walk.input.presses.empty());

    EXPECT_EQ(p.script.line(1).turns, 1);
    EXPECT_TRUE(p.script.line(1).input.held.empty());

    const ScriptLine mixed = p.script.line(2);
    // Held keys and presses each keep the order in which the line names them.
    EXPECT_EQ(mixed.input.held, (std::vector<int32_t>{fire, down, right}));
    EXPECT_EQ(mixed.input.presses, (std::vector<int32_t>{keyT, keyC}));

    EXPECT_EQ(p.script.line(3).input.presses, (std::vector<int32_t>{keyG, enter, esc}));
    EXPECT_FALSE(p.script.line(3).input.modeSwitch);
    // The word +altenter sets a flag of its own and isn't among the presses, though it is written
    // like one.
    EXPECT_TRUE(p.script.line(4).input.modeSwitch);
    EXPECT_EQ(p.script.line(4).input.held, (std::vector<int32_t>{up}));
}

TEST(ReplayScript, EmptyAndCommentOnlyTextsAreEmptyScripts)
{
    for (const char* text : {"", "\n\n", "# nothing\n   # at all", "   \t \r\n"}) {
        const ScriptParse p = parseScript(text);
        // A text without turns is a valid script of length zero, not an error.
        EXPECT_TRUE(p.ok) << text;
        EXPECT_TRUE(p.script.empty());
        EXPECT_EQ(p.script.totalTurns, 0);
    }
}

TEST(ReplayScript, LastLineWithoutNewlineCounts)
{
    const ScriptParse p = parseScript("1 up\n2 fire");
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.script.size(), 2u);
    EXPECT_EQ(p.script.line(1).turns, 2);
}

// The message has to contain the given words but needn't equal them, so its wording can change as
// long as it still names the offending word or rule.
struct BadScript {
    const char* text;
    int32_t line;
    const char* mentions;
};

TEST(ReplayScript, RefusesMalformedLinesWithTheirNumber)
{
    const BadScript cases[] = {
        {"0 up\n", 1, "N >= 1"},                    // N = 0
        {"up 3\n", 1, "\"up\""},                    // missing N
        {"1 up\n+esc\n", 2, "\"+esc\""},            // press without N
        {"1 up\n\n# c\n2 jump\n", 4, "\"jump\""},   // unknown word
        {"1 UP\n", 1, "\"UP\""},                    // tokens are lower case
        {"1 +x\n", 1, "\"+x\""},
        {"1 esc\n", 1, "\"esc\""},   // a press needs its +
        {"1 +up\n", 1, "\"+up\""},   // a held key has none
        {"-1 up\n", 1, "\"-1\""},
        {"+3 up\n", 1, "\"+3\""},
        {"1.5 up\n", 1, "\"1.5\""},
        {"3x up\n", 1, "\"3x\""},
        {"1 up,left\n", 1, "\"up,left\""},
        {"99999999999 up\n", 1, "\"99999999999\""},   // beyond 32-bit turns
        {"2147483647\n1\n", 2, "more than"},          // the total overflows
        {"1 up\n2 fire\n0\n", 3, "N >= 1"},
    };
    for (const BadScript& c : cases) {
        const ScriptParse p = parseScript(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        EXPECT_EQ(p.errorLine, c.line) << c.text;
        EXPECT_NE(p.error.find(c.mentions), std::string::npos) << c.text << " -> " << p.error;
    }
}

TEST(ReplayScript, RefusesNulAndNonPrintableWordsSafely)
{
    const std::string text = "1 up\n1 \x01\xff\n";
    const ScriptParse p = parseScript(text);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.errorLine, 2);
    // Each of the two unprintable bytes is shown as one question mark, which keeps raw bytes out
    // of the message.
    EXPECT_NE(p.error.find("\"??\""), std::string::npos) << p.error;

    // The length is given because a plain C string would end at the NUL and leave a valid script.
    // The 11 bytes are five for the first line, four for "1 up", the NUL and the newline.
    const ScriptParse nul = parseScript(std::string("1 up\n1 up\0\n", 11));
    EXPECT_FALSE(nul.ok);
    EXPECT_EQ(nul.errorLine, 2);
}

TEST(ReplayScript, FindsTheLineOfEachTurnInOrder)
{
    const ScriptParse p = parseScript("2 up\n1 left\n3 fire\n");
    ASSERT_TRUE(p.ok);
    // One cursor serves all the calls, so each search goes on from where the last one stopped.
    ScriptCursor cursor;
    const int32_t expectedLine[] = {1, 1, 2, 3, 3, 3};
    const int64_t expectedFirst[] = {1, 1, 3, 4, 4, 4};
    for (int64_t turn = 1; turn <= 6; ++turn) {
        const ScriptLine* line = lineForTurn(p.script, turn, &cursor);
        ASSERT_NE(line, nullptr) << turn;
        EXPECT_EQ(line->lineNumber, expectedLine[turn - 1]) << turn;
        EXPECT_EQ(cursor.firstTurn, expectedFirst[turn - 1]) << turn;
    }
    // The script has 2 + 1 + 3 = 6 turns, so a null line marks its end.
    EXPECT_EQ(lineForTurn(p.script, 7, &cursor), nullptr);
}

// A script is kept as runs of equal turns: lines that hold the same keys
// and press nothing lengthen the run before them, and each run takes a few
// bytes, so no script takes more than a few times its text.
TEST(ReplayScript, KeepsRunsOfEqualTurns)
{
    struct Case {
        std::string text;
        size_t runs;
        const char* firstRun;   // the first run as a line
    };
    std::string ups, alternating, presses;
    // Three extremes: equal lines that fold into one run, neighbours that always differ, and
    // presses, which start a new run each time even though the lines are the same.
    for (int i = 0; i < 1000; ++i) {
        ups += "1 up\n";
        alternating += "1\n1 up\n";
        presses += "1 +c\n";
    }
    // In the last case the order of held keys and a repeated key make no difference, so the second
    // line joins the first: 3 + 2 = 5 turns. It may follow a line with a press, because a press
    // belongs to the first turn of a run only. The mode switch on the third line starts a new run.
    const Case cases[] = {
        {ups, 1, "1000 up\n"},
        {alternating, 2000, "1\n"},
        {presses, 1000, "1 +c\n"},
        {"3 up fire +t\n2 fire up up\n1 +altenter fire up\n", 2, "5 up fire +t\n"},
    };
    for (const Case& c : cases) {
        const ScriptParse p = parseScript(c.text);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.script.size(), c.runs) << c.firstRun;
        EXPECT_EQ(formatScriptLine(p.script.line(0)), c.firstRun);
        const size_t bytes = p.script.runs.size() * sizeof(ScriptRun) + p.script.codes.size();
        // The alternating text is the tightest case: 1000 pairs of 7 bytes allow 28000 bytes for
        // 2000 runs, or 14 bytes for a run with its key codes.
        EXPECT_LE(bytes, 4 * c.text.size()) << c.firstRun;
    }
}

// Each turn holds its line's keys; the presses and the switch come on the line's first turn only.
TEST(ReplayScript, TurnInputsGivePressesOnceAndHeldKeysEveryTurn)
{
    const ScriptParse p = parseScript("2 up +t +altenter\n1 fire\n");
    ASSERT_TRUE(p.ok);
    const struct {
        std::vector<int32_t> held, presses;
        bool modeSwitch;
    } expected[] = {{{up}, {keyT}, true}, {{up}, {}, false}, {{fire}, {}, false}};
    ScriptCursor cursor;
    for (int64_t turn = 1; turn <= 3; ++turn) {
        TurnInput input;
        input.presses = {keyC};   // what was there before is replaced
        ASSERT_TRUE(scriptTurnInput(p.script, turn, &cursor, &input)) << turn;
        EXPECT_EQ(input.held, expected[turn - 1].held) << turn;
        EXPECT_EQ(input.presses, expected[turn - 1].presses) << turn;
        EXPECT_EQ(input.modeSwitch, expected[turn - 1].modeSwitch) << turn;
    }
    TurnInput past;
    // The script ends after 2 + 1 turns, and the false return is how a player of it learns that.
    EXPECT_FALSE(scriptTurnInput(p.script, 4, &cursor, &past));
}

}   // namespace

namespace {

TEST(ReplayScript, WrittenLinesReadBackAsTheSameInput)
{
    ScriptLine everything;
    everything.turns = 12;
    everything.input.held = {up, down, left, right, fire};
    // This order matches no sorting of the keys, so the written line shows that presses are kept
    // as given. The mode switch is written ahead of them.
    everything.input.presses = {keyT, esc, keyC, enter, keyG};
    everything.input.modeSwitch = true;
    ScriptLine quiet;
    // The largest count a line may hold, with no input at all, is written as the bare number.
    quiet.turns = 2147483647;
    const struct {
        ScriptLine line;
        const char* text;
    } cases[] = {
        {everything, "12 up down left right fire +altenter +t +esc +c +enter +g\n"},
        {quiet, "2147483647\n"},
    };
    for (const auto& c : cases) {
        const std::string text = formatScriptLine(c.line);
        EXPECT_EQ(text, c.text);
        const ScriptParse back = parseScript(text);
        ASSERT_TRUE(back.ok) << back.error;
        ASSERT_EQ(back.script.size(), 1u);
        EXPECT_EQ(back.script.line(0).turns, c.line.turns);
        EXPECT_EQ(back.script.line(0).input.held, c.line.input.held);
        EXPECT_EQ(back.script.line(0).input.presses, c.line.input.presses);
        EXPECT_EQ(back.script.line(0).input.modeSwitch, c.line.input.modeSwitch);
    }
}

// Lines up to 1 MiB are taken; a longer one is refused with its number,
// from a text and from a stream alike, and the stream reader stops there
// however much input follows.
TEST(ReplayScript, RefusesLinesLongerThanTheBound)
{
    // The count and its trailing blanks fill the bound exactly; the newline isn't part of the
    // length. The next text is one byte longer.
    const std::string longest = "1" + std::string(maxScriptLineBytes - 1, ' ');
    const std::string tooLong = "1" + std::string(maxScriptLineBytes, ' ');
    EXPECT_TRUE(parseScript("2 up\n" + longest + "\n1\n").ok);
    const ScriptParse fromText = parseScript("2 up\n" + tooLong + "\n1\n");
    EXPECT_FALSE(fromText.ok);
    EXPECT_EQ(fromText.errorLine, 2);
    EXPECT_EQ(fromText.error, "line longer than 1048576 bytes");

    // The first text also ends without a newline, so the stream reader has to hand over its last
    // line at the end of the file.
    for (const std::string& text : {"2 up\n" + longest + "\n1 fire", "2 up\n" + tooLong + "\n1\n"}) {
        std::FILE* stream = std::tmpfile();
        ASSERT_NE(stream, nullptr);
        std::fwrite(text.data(), 1, text.size(), stream);
        // The stream was just written, and C requires a repositioning before the same stream is
        // read.
        std::rewind(stream);
        // Starting from true shows that readScript clears the flag itself. A line that is too long
        // is a parse error, not a read failure.
        bool readFailed = true;
        const ScriptParse read = readScript(stream, &readFailed);
        std::fclose(stream);
        EXPECT_FALSE(readFailed);
        const ScriptParse parsed = parseScript(text);
        EXPECT_EQ(read.ok, parsed.ok);
        EXPECT_EQ(read.errorLine, parsed.errorLine);
        EXPECT_EQ(read.script.totalTurns, parsed.script.totalTurns);
    }

    // This device never ends and never gives a newline, so the call returns only if the reader
    // stops at the bound by itself.
    std::FILE* zeros = std::fopen("/dev/zero", "rb");
    ASSERT_NE(zeros, nullptr);
    bool readFailed = true;
    const ScriptParse endless = readScript(zeros, &readFailed);
    std::fclose(zeros);
    EXPECT_FALSE(endless.ok);
    EXPECT_EQ(endless.errorLine, 1);
}

}   // namespace
