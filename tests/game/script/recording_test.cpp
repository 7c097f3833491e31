// What a recording says about itself: SHA-256 against the standard's
// vectors, the header written and read back, and how a level's files are
// held to it.
#include <gtest/gtest.h>

#include <string>

#include "script/recording.h"
#include "script/script.h"
#include "script/sha256.h"

namespace {

// Digests come first, checked against fixed vectors and then for not depending on how the input is
// cut up. The header tests build a RecordingHeader, turn it into text, and send that text through
// the replay script parser, whose leading comments are what parseRecordingHeader reads. So a
// header is only what stands above the first turn of a valid script. The last tests compare and
// describe pairs of LevelDigests made from short strings, with no level files involved.
TEST(Sha256, GivesTheKnownDigests)
{
    // The lengths sit around the 64-byte block. Padding needs one marker byte and eight length
    // bytes, so 55 bytes still fit one block (55 + 1 + 8 = 64), 56 bytes need a second one, and 64
    // bytes are followed by a block of padding alone.
    const struct {
        std::string message;
        const char* digest;
    } vectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",   // 448 bits: padding fills a block
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmno"
         "pqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        {std::string(55, 'x'),
         "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},   // the longest one-block
                                                                                // message
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    };
    // A failure prints the length and not the message, as one message is a million bytes long.
    for (const auto& v : vectors)
        EXPECT_EQ(digestHex(sha256(v.message)), v.digest) << v.message.size() << " bytes";
}

TEST(Sha256, PiecesOfAnySizeGiveTheWholeDigest)
{
    std::string message;
    // Since 7 is odd, the low bytes run through all 256 values before they repeat, so a piece
    // hashed twice or out of place changes the digest.
    for (int32_t i = 0; i < 1000; ++i)
        message += static_cast<char>(i * 7 + 3);
    const std::string whole = digestHex(sha256(message));
    // The sizes lie below, on and above the block size, so pieces end inside a block, on its edge
    // and past it. With 64 the 1000 bytes make 15 full blocks and a rest of 40; with 999 a single
    // byte is left for the second call.
    for (const size_t piece : {size_t{1}, size_t{3}, size_t{63}, size_t{64}, size_t{65}, size_t{999}}) {
        Sha256 hash;
        for (size_t at = 0; at < message.size(); at += piece)
            sha256Add(hash, message.data() + at, std::min(piece, message.size() - at));
        EXPECT_EQ(digestHex(sha256Finish(hash)), whole) << piece;
    }
}

RecordingHeader intro()
{
    RecordingHeader header;
    header.program = "skeleton-demo 1.0.0";
    header.level = "intro";
    header.digests = digestLevel("a level", "its robots");
    return header;
}

RecordingHeader readBack(const std::string& text)
{
    // ASSERT_TRUE can't be used in a function that returns a value, so a refused text is reported
    // and the reading goes on.
    const ScriptParse parsed = parseScript(text);
    EXPECT_TRUE(parsed.ok) << parsed.error;
    return parseRecordingHeader(parsed.leadingComments);
}

TEST(RecordingHeader, ReadsBackWhatItWrites)
{
    RecordingHeader header = intro();
    // A note is free text: it is written as a comment line after the digests and comes back
    // without its mark.
    header.notes = {"played by the fair-play bot, seed 3"};
    const std::string text = formatRecordingHeader(header);
    EXPECT_EQ(text, "# skeleton recording: a replay script, one line per run of equal turns\n"
                    "# program skeleton-demo 1.0.0\n"
                    "# level intro\n"
                    "# sha256 test.bsp " +
                        header.digests.bsp +
                        "\n"
                        "# sha256 gegner.dat " +
                        header.digests.robots +
                        "\n"
                        "# played by the fair-play bot, seed 3\n");
    // The turn line after the header makes this a real recording and ends the leading comments.
    const RecordingHeader back = readBack(text + "10 up\n");
    EXPECT_EQ(back.program, header.program);
    EXPECT_EQ(back.level, "intro");
    EXPECT_EQ(back.digests, header.digests);
    EXPECT_EQ(back.notes, header.notes);
    // A level of one's own has no name; the digests alone still hold it.
    header.level.clear();
    EXPECT_EQ(readBack(formatRecordingHeader(header)).level, "");
}

TEST(RecordingHeader, OnlyTheLeadingCommentsAndWellFormedLinesCount)
{
    const std::string digest(64, 'a');
    // An empty level or bsp means that nothing was taken from the text. The last case has 245
    // blanks and the 11 characters of "level intro" after its mark, which is 256 in all and still
    // read; the cases with 300 blanks go beyond that and are dropped whole.
    const struct {
        const char* why;
        std::string text;
        std::string level;
        std::string bsp;
    } cases[] = {
        {"an old recording",
         "# skeleton 1.0.0, recorded by skeleton-demo on 2024-01-01; one line per run\n5 up\n", "", ""},
        {"after the first turn", "5 up\n# level intro\n# sha256 test.bsp " + digest + "\n", "", ""},
        {"blank lines between", "#level intro\n\n   #  sha256 test.bsp " + digest + "\r\n1\n", "intro",
         digest},
        {"a sentence", "# level of difficulty: hard\n1\n", "", ""},
        {"a name that leads out", "# level ../../etc\n1\n", "", ""},
        {"a short digest", "# sha256 test.bsp abc\n1\n", "", ""},
        {"upper-case hex", "# sha256 test.bsp " + std::string(64, 'A') + "\n1\n", "", ""},
        {"another file", "# sha256 wall.bmp " + digest + "\n1\n", "", ""},
        {"the byte order mark an editor puts first", "\xEF\xBB\xBF# level intro\n1\n", "intro", ""},
        // Cut at the bound, these would read as the lines they begin with.
        {"a line longer than the bound", "# level intro" + std::string(300, ' ') + "x\n1\n", "", ""},
        {"a digest line longer than the bound",
         "# sha256 test.bsp " + digest + std::string(300, ' ') + "x\n1\n", "", ""},
        {"a header line at the bound", "#" + std::string(256 - 11, ' ') + "level intro\n1\n", "intro", ""},
    };
    for (const auto& c : cases) {
        const RecordingHeader header = readBack(c.text);
        EXPECT_EQ(header.level, c.level) << c.why;
        EXPECT_EQ(header.digests.bsp, c.bsp) << c.why;
        // No case has a gegner.dat line, so a robots digest here would have come from some other
        // line.
        EXPECT_TRUE(header.digests.robots.empty()) << c.why;
    }
}

TEST(RecordingHeader, ALevelMatchesWhenEveryNamedDigestDoes)
{
    const LevelDigests level = digestLevel("a level", "its robots");
    const LevelDigests other = digestLevel("a level", "other robots");
    RecordingHeader header;
    // A header without digests gives a third answer, so old recordings are neither confirmed nor
    // refused.
    EXPECT_EQ(matchLevel(header, level), LevelMatch::unchecked);
    header.digests = level;
    EXPECT_EQ(matchLevel(header, level), LevelMatch::same);
    EXPECT_EQ(matchLevel(header, other), LevelMatch::differs);
    header.digests.robots.clear();   // only test.bsp named
    // An empty digest is left out of the comparison. The two levels share their test.bsp, so the
    // robots that differ no longer count.
    EXPECT_EQ(matchLevel(header, other), LevelMatch::same);
}

TEST(RecordingHeader, MessagesNameTheFilesThatDiffer)
{
    const LevelDigests level = digestLevel("a level", "its robots");
    const LevelDigests other = digestLevel("a level", "other robots");
    // The third argument narrows the message to the files whose digests differ from it; without it
    // both files are named, each with the first 12 digits.
    EXPECT_EQ(describeLevel("intro", level, &other),
              "intro (gegner.dat " + level.robots.substr(0, 12) + "...)");
    EXPECT_EQ(describeLevel("intro", level), "intro (test.bsp " + level.bsp.substr(0, 12) +
                                                 "..., gegner.dat " + level.robots.substr(0, 12) + "...)");
    EXPECT_EQ(describeLevel("x", LevelDigests{}), "x (test.bsp unknown, gegner.dat unknown)");
}

TEST(RecordingHeader, LevelNamesArePlainFolderNames)
{
    for (const char* good : {"intro", "level-2", "a.b_c", "9"})
        EXPECT_TRUE(validLevelName(good)) << good;
    // A dot or a dash may stand inside a name but not at its start; slashes, blanks and bytes
    // outside ASCII are refused anywhere.
    for (const char* bad : {"", ".", "..", "-x", "a/b", "a b", ".hidden", "n\xc3\xa4me"})
        EXPECT_FALSE(validLevelName(bad)) << bad;
}

}   // namespace
