// The point-of-sale lines as subtitle cues, and SRT text.

#include "export/overlay/subtitle_cues.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tarnwell::overlay {
namespace {

// Feeds one record in at time t and returns just the cues that this record brought to an end. The
// size is passed along with the bytes, so a zero byte inside the text reaches PosLines instead of
// ending the string here.
std::vector<SubtitleCue> Add(PosLines& lines, std::int64_t t, const std::string& text,
                             bool clears = false) {
    std::vector<SubtitleCue> ended;
    lines.Add(t, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), clears, ended);
    return ended;
}

// Writes cues as text@start-end; in their given order, so that one string comparison checks texts,
// times and order together.
std::string Describe(const std::vector<SubtitleCue>& cues) {
    std::string s;
    for (const auto& c : cues) {
        s.append(c.text).append("@").append(std::to_string(c.start_ms)).append("-");
        s.append(std::to_string(c.end_ms)).append(";");
    }
    return s;
}

// A line's cue is handed out only when the line leaves, since its end is not known earlier. The
// twelfth line arrives at 2100 and pushes out L0, which ends at that same moment; Finish then ends
// the eleven left at 5000, oldest first, and leaves nothing shown.
TEST(PosLines, ElevenLinesShowAndTheOldestLeavesWhenAnotherArrives) {
    PosLines lines;
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(Add(lines, 1000 + 100 * i, std::string("L").append(std::to_string(i))).empty())
            << i;
    EXPECT_EQ(lines.Shown(), 11u);
    EXPECT_EQ(Describe(Add(lines, 2100, "L11")), "L0@1000-2100;");
    EXPECT_EQ(Describe(Add(lines, 2200, "L12")), "L1@1100-2200;");
    std::vector<SubtitleCue> rest;
    lines.Finish(5000, rest);
    ASSERT_EQ(rest.size(), 11u);
    EXPECT_EQ(Describe({rest.front()}), "L2@1200-5000;");
    EXPECT_EQ(Describe({rest.back()}), "L12@2200-5000;");
    EXPECT_EQ(lines.Shown(), 0u);
}

// The clearing record ends A and B at its own time, 300, and is then shown itself as C. A refused
// record changes nothing: it neither becomes a line nor ends one.
TEST(PosLines, AKeyRecordClearsTheLinesAndOverlongRecordsAreNotShown) {
    PosLines lines;
    Add(lines, 100, "A");
    Add(lines, 200, "B");
    EXPECT_EQ(Describe(Add(lines, 300, "C", true)), "A@100-300;B@200-300;");
    // 257 bytes before the zero byte is too long; 256 is not; what follows a zero byte does not
    // count.
    EXPECT_TRUE(Add(lines, 400, std::string(257, 'x')).empty());
    EXPECT_EQ(lines.Shown(), 1u);
    Add(lines, 500, std::string(256, 'y') + std::string(1, '\0') + std::string(100, 'z'));
    EXPECT_EQ(lines.Shown(), 2u);
    std::vector<SubtitleCue> rest;
    lines.Finish(900, rest);
    EXPECT_EQ(Describe(rest), "C@300-900;" + std::string(256, 'y') + "@500-900;");
}

// A cut hands out the part up to 3000 and lets the line go on from there, so the earliest start
// becomes 3000 and the two pieces meet without gap or overlap. Both calls append to pieces, which
// is why the last check sees all three cues.
TEST(PosLines, CuttingALongLineGivesPiecesThatAddUpToIt) {
    PosLines lines;
    Add(lines, 1000, "LONG");
    Add(lines, 4000, "LATE");
    std::vector<SubtitleCue> pieces;
    lines.CutBefore(3000, pieces);  // only the line that began before 3000
    EXPECT_EQ(Describe(pieces), "LONG@1000-3000;");
    EXPECT_EQ(lines.EarliestStart(), 3000);
    lines.Finish(6000, pieces);
    EXPECT_EQ(Describe(pieces), "LONG@1000-3000;LONG@3000-6000;LATE@4000-6000;");
}

// Blanks at a line's end go while the tab and space inside it stay. The byte 0xC9 becomes the two
// bytes C3 89, the control byte 0x01 a space, and the text stops at the zero byte.
TEST(PosLines, RecordTextIsUtf8LinesWithoutBlankOnes) {
    const std::string raw =
        std::string("SUM\t 12.50  \r\n\r\nCAF\xC9\x01X\n") + std::string(1, '\0') + "after the end";
    EXPECT_EQ(PosRecordText(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()),
              "SUM\t 12.50\nCAF\xC3\x89 X");
}

TEST(Srt, CuesInTimeOrderNumberedWithHoursPast99) {
    EXPECT_EQ(SrtTime(3723004), "01:02:03,004");
    EXPECT_EQ(SrtTime(360000000), "100:00:00,000");
    // Cues with no duration or no text are dropped before numbering, so five cues give numbers 1
    // to 3 without a hole. Cues that start together keep the order they were given in, even though
    // the first of them ends later.
    const std::string srt = SrtDocument({{2000, 3000, "second"},
                                         {1000, 2500, "first\nline two"},
                                         {1500, 1500, "empty span"},
                                         {1600, 1700, ""},
                                         {2000, 2100, "same start"}});
    EXPECT_EQ(srt,
              "1\n00:00:01,000 --> 00:00:02,500\nfirst\nline two\n\n"
              "2\n00:00:02,000 --> 00:00:03,000\nsecond\n\n"
              "3\n00:00:02,000 --> 00:00:02,100\nsame start\n\n");
}

}  // namespace
}  // namespace tarnwell::overlay
