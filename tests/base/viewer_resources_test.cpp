// The shared viewer resources: the user's pictures and their rules (with generated bitmaps),
// the built-in fallbacks, fonts sized by cell height, and the failure when no picture can be had.

#include "base/viewer_resources.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPixmap>
#include <cstring>
#include <string>
#include <vector>

#include "media/image/bitmap_resources.h"
#include "support/bmp_files.h"
#include "support/scripted_prompter.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace tarnwell::app {
namespace {

using test::TempDir;

// Builds the file in memory, so a table entry can give its size and depth while no directory
// exists yet. The tests write the bytes to disk later.
std::vector<std::uint8_t> Bmp(int width, int height, int bitCount) {
    return test::BmpFile(width, height, bitCount);
}

// Takes the vector by value, so cutting it leaves the caller's bytes alone. A size beyond the
// length would pad with zeros instead of cutting.
std::vector<std::uint8_t> Head(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// QString::fromStdString reads the bytes as UTF-8, so the path's narrow form has to be UTF-8 for
// the comparisons below to hold.
QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Sets the start directory and the font size and leaves the other sources at their defaults. Tests
// that need their own built-in pictures or cursors replace those members on the returned copy.
ResourceSources Sources(const TempDir& dir, int fontSize = 11) {
    ResourceSources sources;
    sources.startDirectory = Q(dir.Path());
    sources.fontSize = fontSize;
    return sources;
}

// Compared with the prompt letter for letter, so a change of wording or spacing in the program has
// to be made here too.
const char* const kLogoRule = "Channel Logo should be 24 bit and 320 * 240 image.";
const char* const kPrintRule = "Print Logo should be 640 width image.";

// The file name does double duty: it is the name written to disk and, in lower case, it decides
// which of the three pictures the test examines.
struct PictureCase {
    const char* name;
    const char* file;  // null: no file
    // Ignored when there is no file name, since nothing is written then.
    std::vector<std::uint8_t> bytes;
    // What is expected of the picture the file stands for.
    bool fromFile;
    // The length matters as well: the test queues one OK per entry and expects exactly that many
    // prompts.
    std::vector<std::string> messages;  // in order; "{path}" stands for the file's path
};

class PictureRules : public ::testing::TestWithParam<PictureCase> {};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PictureCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PictureCase& c, std::ostream* out) {
    *out << c.name;
}

TEST_P(PictureRules, TheUsersPictureIsUsedOnlyWhenItMeetsItsRule) {
    const PictureCase& c = GetParam();
    TempDir dir;
    std::filesystem::path path;
    if (c.file != nullptr) path = dir.Write(c.file, c.bytes);
    ScriptedPrompter prompter(test::FailTest());
    // The answers have to be queued before the build, which asks its questions while it runs.
    for (std::size_t i = 0; i < c.messages.size(); ++i) prompter.AnswerMessage(PromptButton::kOk);

    const auto resources = BuildViewerResources(Sources(dir), prompter);
    ASSERT_NE(resources, nullptr);

    // Lower case lets PLOVERLOGO.BMP and PloverLogo.bmp select the same picture. With no file all
    // three flags below stay false, and the channel logo is the picture examined.
    const std::string file = c.file == nullptr ? "" : QString(c.file).toLower().toStdString();
    const bool isLogo = file == "ploverlogo.bmp";
    const bool isHeader = file == "ploverheader.bmp";
    const bool isFooter = file == "ploverfooter.bmp";
    // All three flags are checked in every case, so a logo file that wrongly marked the header or
    // footer as the user's would show up here.
    EXPECT_EQ(resources->logoFromFile, isLogo && c.fromFile);
    EXPECT_EQ(resources->headerFromFile, isHeader && c.fromFile);
    EXPECT_EQ(resources->footerFromFile, isFooter && c.fromFile);

    // The picture in use: the file's (its pixels are the fill byte) or the built-in one.
    const media::BitmapPicture& picture = isHeader   ? *resources->printHeader
                                          : isFooter ? *resources->printFooter
                                                     : *resources->channelLogo;
    if (c.fromFile) {
        ASSERT_FALSE(picture.IsEmpty());
        EXPECT_EQ(picture.Pixels()[0], 0x5a);
        // The path must carry the spelling found on disk. For the upper-case logo that is
        // PLOVERLOGO.BMP, whatever spelling the lookup used.
        EXPECT_EQ(picture.Path(), path.string());
    } else {
        const media::BitmapPicture builtIn(isHeader   ? media::kBitmapPrintHeader
                                           : isFooter ? media::kBitmapPrintFooter
                                                      : media::kBitmapChannelLogo);
        EXPECT_EQ(picture.Width(), builtIn.Width());
        EXPECT_EQ(picture.Height(), builtIn.Height());
        EXPECT_EQ(picture.Path(), "");
        // Has to stop the test on a mismatch, because memcmp below reads this many bytes from both
        // pictures.
        ASSERT_EQ(picture.PixelBytes(), builtIn.PixelBytes());
        EXPECT_EQ(std::memcmp(picture.Pixels(), builtIn.Pixels(), picture.PixelBytes()), 0);
    }

    const auto& asked = prompter.AskedPrompts();
    // Stops the test when the counts differ, since the loop indexes the expected messages by the
    // prompt's position.
    ASSERT_EQ(asked.size(), c.messages.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        QString expected = QString::fromStdString(c.messages[i]);
        // The rule messages hold no placeholder and pass through unchanged; the reading errors
        // name the file in full.
        expected.replace("{path}", Q(path));
        EXPECT_EQ(asked[i].text, expected);
        EXPECT_EQ(asked[i].title, "Tarnwell");
    }
}

// The logo cases miss the rule by one property at a time: 16 bit instead of 24, or 241 rows
// instead of 240. For headers and footers the width alone decides, so 8 bit and 37 rows pass while
// 639 fails. An unreadable file gives two messages, first the reading error and then the rule. Ten
// bytes are fewer than the 14 of a BMP file header; the sixteen starting with PK are enough for
// one but lack the BM mark.
INSTANTIATE_TEST_SUITE_P(
    Files, PictureRules,
    ::testing::Values(
        PictureCase{"NoFiles", nullptr, {}, false, {}},
        PictureCase{"Logo24Bit320x240", "PloverLogo.bmp", Bmp(320, 240, 24), true, {}},
        PictureCase{"LogoUpperCaseName", "PLOVERLOGO.BMP", Bmp(320, 240, 24), true, {}},
        PictureCase{"Logo16Bit", "PloverLogo.bmp", Bmp(320, 240, 16), false, {kLogoRule}},
        PictureCase{"Logo640x480", "ploverlogo.bmp", Bmp(640, 480, 24), false, {kLogoRule}},
        PictureCase{"Logo320x241", "PloverLogo.bmp", Bmp(320, 241, 24), false, {kLogoRule}},
        PictureCase{"LogoNotABitmap",
                    "PloverLogo.bmp",
                    {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                    false,
                    {"{path} BMP 화일이 아닙니다.", kLogoRule}},
        PictureCase{"Header640AnyHeight", "PloverHeader.bmp", Bmp(640, 37, 24), true, {}},
        PictureCase{"HeaderLowerCase8Bit", "ploverheader.bmp", Bmp(640, 90, 8), true, {}},
        PictureCase{"Header800Wide", "PloverHeader.bmp", Bmp(800, 100, 24), false, {kPrintRule}},
        PictureCase{"Footer640", "PloverFooter.BMP", Bmp(640, 200, 24), true, {}},
        PictureCase{"Footer639", "PloverFooter.bmp", Bmp(639, 200, 24), false, {kPrintRule}},
        PictureCase{"FooterCutShort",
                    "PloverFooter.bmp",
                    Head(Bmp(640, 20, 24), 10),
                    false,
                    {"{path} BMPHEADER 를 읽을수 없습니다!", kPrintRule}}),
    [](const auto& info) { return std::string(info.param.name); });

// No answer is queued, because the folder should be passed over like a missing file and not
// reported as a broken bitmap.
TEST(ViewerResources, AFolderNamedLikeAPictureIsNoPicture) {
    TempDir dir;
    std::filesystem::create_directory(dir / "PloverLogo.bmp");
    ScriptedPrompter prompter(test::FailTest());
    const auto resources = BuildViewerResources(Sources(dir), prompter);
    ASSERT_NE(resources, nullptr);
    EXPECT_FALSE(resources->logoFromFile);
    EXPECT_EQ(resources->channelLogo->Width(), 320);
}

// The separator has no user file in these tests, yet its absence fails the whole build just as the
// other three do: the result is null, not a partly filled set.
TEST(ViewerResources, NoBuiltInPictureMeansNoResources) {
    for (const int missing : {media::kBitmapChannelLogo, media::kBitmapPrintHeader,
                              media::kBitmapPrintFooter, media::kBitmapPrintSeparator}) {
        TempDir dir;
        ScriptedPrompter prompter(test::FailTest());
        ResourceSources sources = Sources(dir);
        // A default-constructed picture stands for one that could not be loaded. The other ids
        // load normally, so each round fails on account of a single picture.
        sources.builtIn = [missing](int id) {
            return id == missing ? std::make_unique<media::BitmapPicture>()
                                 : std::make_unique<media::BitmapPicture>(id);
        };
        EXPECT_EQ(BuildViewerResources(sources, prompter), nullptr) << missing;
    }
}

// Uses size 20 instead of the helper's 11. The expected cells are then 21 and 23 pixels for the
// two captions and 15 and 16 for the other fonts.
TEST(ViewerResources, FontsAreSizedByCellHeightInTheirMappedFaces) {
    TempDir dir;
    ScriptedPrompter prompter(test::FailTest());
    const auto resources = BuildViewerResources(Sources(dir, 20), prompter);
    ASSERT_NE(resources, nullptr);
    const struct {
        const char* name;
        // Refers to the font inside the resources, which therefore have to outlive this table.
        const QFont& font;
        int cellHeight;
        int weight;
    } cases[] = {
        {"caption", resources->captionFont, 21, QFont::Bold},
        {"large caption", resources->largeCaptionFont, 23, QFont::Bold},
        {"information", resources->informationFont, 15, QFont::Normal},
        {"heavy", resources->heavyFont, 16, QFont::ExtraBold},
    };
    for (const auto& c : cases) {
        const int height = QFontMetrics(c.font).height();
        EXPECT_LE(height, c.cellHeight) << c.name;
        // As large as the cell allows: one pixel more would not fit.
        QFont larger = c.font;
        // Relies on the font being sized in pixels, as pixelSize() is -1 for one sized in points.
        // For the caption, n pixels must give a height of at most 21 and n + 1 a height above 21.
        larger.setPixelSize(c.font.pixelSize() + 1);
        EXPECT_GT(QFontMetrics(larger).height(), c.cellHeight) << c.name;
        EXPECT_EQ(c.font.weight(), c.weight) << c.name;
    }
    // QFontInfo reports the face actually matched, not the one asked for, so these checks need the
    // named fonts installed on the machine.
    EXPECT_EQ(QFontInfo(resources->informationFont).family(), "Liberation Serif");
    EXPECT_EQ(QFontInfo(resources->heavyFont).family(), "Liberation Sans");
    // Tahoma where it is installed, else the narrow DejaVu the setup installs.
    EXPECT_EQ(QFontInfo(resources->captionFont).family(),
              QFontDatabase::hasFamily("Tahoma") ? "Tahoma" : "DejaVu Sans Condensed");
    EXPECT_EQ(QFontInfo(resources->largeCaptionFont).family(),
              QFontInfo(resources->captionFont).family());
}

// The texts are compared with their exact spacing, including the two spaces before the closing
// bracket.
TEST(ViewerResources, CaptionTextsComeFromTheTextTableAndTheSeparatorIsBuiltIn) {
    TempDir dir;
    ScriptedPrompter prompter(test::FailTest());
    const auto resources = BuildViewerResources(Sources(dir), prompter);
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(resources->imageInformation, "[ Image Information  ]");
    EXPECT_EQ(resources->saveDate, "Save Date  :  ");
    EXPECT_EQ(resources->saveTime, "Save Time  :  ");
    EXPECT_EQ(resources->cameraNumber, "Camera Number :  ");
    EXPECT_EQ(resources->cameraTitle, "Camera Title :  ");
    EXPECT_EQ(resources->printSeparator->Width(), 640);
}

TEST(ViewerResources, CursorsComeFromTheGivenLoaderInTheirOrder) {
    TempDir dir;
    ScriptedPrompter prompter(test::FailTest());
    ResourceSources sources = Sources(dir);
    std::vector<int> asked;
    // Each cursor's picture is as wide as its number's last two digits plus one.
    sources.cursor = [&](int id) {
        asked.push_back(id);
        // Number 1035 gives 35 + 1 = 36 pixels and 104 gives 4 + 1 = 5. The widths all differ, so
        // two swapped cursors cannot go unnoticed.
        return QCursor(QPixmap(id % 100 + 1, 1));
    };
    const auto resources = BuildViewerResources(sources, prompter);
    ASSERT_NE(resources, nullptr);
    // The order of loading is part of the contract: the position in this list is the index in the
    // cursors array, as the widths below confirm.
    EXPECT_EQ(asked, (std::vector<int>{1035, 1036, 1445, 104}));
    const int widths[] = {36, 37, 46, 5};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(resources->cursors[i].pixmap().width(), widths[i]);
}

// While the upper-case file stands alone it is returned as spelled on disk. Once both spellings
// exist the exact one wins, which takes a case-sensitive file system to show. A folder of the
// right name and a missing directory both give an empty string.
TEST(FindFileIgnoringCase, PrefersTheExactSpellingAndSkipsFolders) {
    TempDir dir;
    dir.Write("PLOVERLOGO.BMP", {1});
    EXPECT_EQ(FindFileIgnoringCase(Q(dir.Path()), "PloverLogo.bmp"), Q(dir / "PLOVERLOGO.BMP"));
    dir.Write("PloverLogo.bmp", {1});
    EXPECT_EQ(FindFileIgnoringCase(Q(dir.Path()), "PloverLogo.bmp"), Q(dir / "PloverLogo.bmp"));
    std::filesystem::create_directory(dir / "ploverheader.bmp");
    EXPECT_EQ(FindFileIgnoringCase(Q(dir.Path()), "PloverHeader.bmp"), "");
    EXPECT_EQ(FindFileIgnoringCase(Q(dir / "missing"), "PloverHeader.bmp"), "");
}

}  // namespace
}  // namespace tarnwell::app
