// Snapshots written and read back: field-sized pictures doubled, the information band, the zoomed
// part, the file types and names the dialog leads to; and No, Cancel and "no picture yet", which
// write nothing and report no error.

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include "app/snapshot/snapshot_image.h"
#include "app/snapshot/snapshot_saver.h"
#include "base/settings/settings_store.h"
#include "media/colour/colour_converter.h"
#include "media/image/picture_ops.h"
#include "support/qstring_printer.h"
#include "support/scripted_prompter.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace tarnwell::app {
namespace {

using test::TempDir;

// Runs SnapshotSaver::Save on synthetic planar pictures with the prompter's answers scripted, then
// reads the written files back. ConverterPicture rebuilds the expected image from the same planes,
// so pixel comparisons need a lossless type (PNG or BMP). Each test or case makes its own Saver,
// queues the answers before calling Save, and afterwards checks the outcome, the path and the
// recorded prompts.
QString Q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// A picture whose every row and column differs, so a wrong row, a shift or a lost doubling shows.
ChannelPicture Picture(int w, int h) {
    ChannelPicture p;
    p.width = w;
    p.height = h;
    p.y.resize(std::size_t(w) * h);
    // Each chroma plane has half the width and half the height: 704 x 240 gives 352 * 120 = 42240
    // bytes. The halves round down, so both sizes should be even.
    p.u.resize(std::size_t(w / 2) * (h / 2));
    p.v.resize(p.u.size());
    // The sum wraps at 256: x = 100, y = 0 gives 300 & 0xFF = 44. Neighbours still differ by 3
    // across and 7 down, so a shift by one pixel is visible.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.y[std::size_t(y) * w + x] = std::uint8_t((x * 3 + y * 7) & 0xFF);
    for (int y = 0; y < h / 2; ++y) {
        for (int x = 0; x < w / 2; ++x) {
            // U stays within 64..191 and V within 65..192, so neither wraps in its byte.
            p.u[std::size_t(y) * (w / 2) + x] = std::uint8_t(64 + (x + y) % 128);
            p.v[std::size_t(y) * (w / 2) + x] = std::uint8_t(192 - (x * 2 + y) % 128);
        }
    }
    p.channel = 1;
    p.label = "CH01";
    p.title = "Lobby";
    p.timeText = "2026/03/01 08:00:05";
    p.baseName = "B080005_CH01";
    return p;
}

// The converter's picture (bottom-up B, G, R), top-down RGB; doubled in height through the
// up-scaler when asked.
QImage ConverterPicture(const ChannelPicture& p, bool doubled) {
    media::ColourConverter converter;
    converter.Allocate(p.width, p.height, 0);
    const std::uint8_t* planes[3] = {p.y.data(), p.u.data(), p.v.data()};
    // The planes are packed without padding, so the strides are the plain widths. The pixels are
    // copied out below while the converter is still alive.
    const std::uint8_t* bgr =
        converter.I420ToRgb24(p.width, p.height, planes, p.width, p.width / 2);
    std::vector<std::uint8_t> topDown(std::size_t(p.width) * p.height * 3);
    for (int row = 0; row < p.height; ++row) {
        // Row 0 of the result comes from the last source row: at height 240 it reads row 239.
        const std::uint8_t* from = bgr + std::size_t(p.height - 1 - row) * p.width * 3;
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < 3; ++c)
                topDown[(std::size_t(row) * p.width + x) * 3 + c] = from[x * 3 + 2 - c];
    }
    int h = p.height;
    if (doubled) {
        // Only the height doubles, so the output needs twice the bytes: 704 x 240 takes 506880 in
        // and 1013760 out.
        std::vector<std::uint8_t> tmp(topDown.size()), out(topDown.size() * 2);
        EXPECT_EQ(media::ScaleUpRgb24(0, 0, p.width, p.height, p.width, p.height * 2, p.width,
                                      topDown.data(), out.data(), tmp.data()),
                  1);
        // The larger buffer and the doubled height must change together, because the QImage below
        // reads h rows from topDown.
        topDown.swap(out);
        h *= 2;
    }
    // This QImage only wraps topDown, which dies on return, so the deep copy is needed. The stride
    // is given because QImage otherwise expects rows aligned to 32 bits.
    return QImage(topDown.data(), p.width, h, p.width * 3, QImage::Format_RGB888).copy();
}

// One common format makes the comparisons depend on the pixels, not on the format the file type
// loads as. A file that cannot be read gives a null image, whose size is 0 x 0.
QImage Read(const QString& path) {
    return QImage(path).convertToFormat(QImage::Format_RGB888);
}

// Members are built in this order and destroyed in reverse: the settings file lies in dir, and
// saver is built from prompter and store, so those must come first. The font has a pixel size, so
// the band's text does not scale with the screen's DPI.
struct Saver {
    TempDir dir;
    ScriptedPrompter prompter{test::FailTest()};
    SettingsStore store{Q(dir / "t.conf")};
    SnapshotSaver saver{prompter, store};
    QFont font{QStringLiteral("DejaVu Sans")};
    Saver() { font.setPixelSize(13); }
};

TEST(Snapshot, SavedPicturesReadBackAsTheConverterDrewThem) {
    struct Case {
        const char* what;
        int width, height;
        bool band;
        QSize saved;
    };
    // Half-height pictures double first and the band then adds 60 rows: 480 + 60 = 540, and 288 *
    // 2 + 60 = 636.
    const Case cases[] = {
        {"field-sized, doubled", 704, 240, false, {704, 480}},
        {"full-sized, with the band", 704, 480, true, {704, 540}},
        {"field-sized with the band", 720, 288, true, {720, 636}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Saver s;
        const ChannelPicture picture = Picture(c.width, c.height);
        // The name is given without an extension, so the ".png" checked below has to come from the
        // filter.
        s.prompter.AnswerSaveFile(SaveFileAnswer{Q(s.dir / "snap"), "PNG File(*.png)"});
        const SnapshotResult r = s.saver.Save(nullptr, picture, c.band, s.font);
        ASSERT_EQ(r.outcome, SnapshotOutcome::kSaved);
        EXPECT_EQ(r.path, Q(s.dir / "snap.png"));
        const QImage saved = Read(r.path);
        ASSERT_EQ(saved.size(), c.saved);
        const QImage expected = ConverterPicture(picture, IsHalfHeight(c.width, c.height));
        EXPECT_EQ(saved.copy(0, 0, expected.width(), expected.height()), expected);
        if (c.band) {
            // The band names the file as finally saved, extension included, and joins the
            // picture's label and title with a space.
            const QStringList lines{" File Name : snap.png", " Channel Title : CH01 Lobby",
                                    " Date/Time : 2026/03/01 08:00:05"};
            const QImage band = InformationBand(c.width, lines, s.font);
            EXPECT_EQ(saved.copy(0, expected.height(), c.width, kInformationBand_px), band);
            // The band carries the text: it is not blank.
            EXPECT_NE(band, InformationBand(c.width, {}, s.font));
        }
    }
}

TEST(Snapshot, TheZoomedPartIsSavedUnderAZoomName) {
    Saver s;
    ChannelPicture picture = Picture(704, 480);
    // The part ends at 420 x 290, inside the picture. At 480 rows nothing is doubled, so the same
    // rectangle cuts the expected image below.
    picture.zoomed = QRect(100, 50, 320, 240);
    // Answers are queued in the order of the questions: the zoom question comes before the dialog.
    s.prompter.AnswerMessage(PromptButton::kYes)
        .AnswerSaveFile(SaveFileAnswer{Q(s.dir / "z"), "BMP File(*.bmp)"});
    const SnapshotResult r = s.saver.Save(nullptr, picture, false, s.font);
    ASSERT_EQ(r.outcome, SnapshotOutcome::kSaved);
    const auto& asked = s.prompter.AskedPrompts();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "Save only the zoomed part of the picture?");
    // The suggested name ends in .jpg although the BMP filter is then chosen; the saved path
    // follows the filter.
    EXPECT_TRUE(asked[1].text.endsWith("B080005_CH01Zoom.jpg")) << asked[1].text.toStdString();
    EXPECT_EQ(r.path, Q(s.dir / "z.bmp"));
    EXPECT_EQ(QImageReader(r.path).format(), "bmp");
    const QImage saved = Read(r.path);
    EXPECT_EQ(saved, ConverterPicture(picture, false).copy(picture.zoomed));
}

TEST(Snapshot, TheChosenFilterGivesTheExtensionAndTheRealNameIsAskedAbout) {
    Saver s;
    const ChannelPicture picture = Picture(352, 288);
    // Three bytes are no real JPEG, so finding three bytes afterwards shows that the file was not
    // overwritten.
    s.dir.Write("old.jpg", {1, 2, 3});
    // "old" becomes old.jpg, which exists, so a question follows; No leads back to the dialog.
    // That makes three prompts: dialog, message, dialog.
    s.prompter.AnswerSaveFile(SaveFileAnswer{Q(s.dir / "old"), "JPEG File(*.jpg)"})
        .AnswerMessage(PromptButton::kNo)  // keep old.jpg
        .AnswerSaveFile(SaveFileAnswer{Q(s.dir / "new.png"), "All Files (*.*)"});
    const SnapshotResult r = s.saver.Save(nullptr, picture, false, s.font);
    ASSERT_EQ(r.outcome, SnapshotOutcome::kSaved);
    EXPECT_EQ(r.path, Q(s.dir / "new.png"));
    EXPECT_EQ(QImageReader(r.path).format(), "png");
    const auto& asked = s.prompter.AskedPrompts();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_TRUE(asked[1].text.contains(Q(s.dir / "old.jpg")));
    EXPECT_EQ(test::ReadAll(s.dir / "old.jpg").size(), 3u);
    EXPECT_EQ(asked[0].filters, (QStringList{"JPEG File(*.jpg)", "PNG File(*.png)",
                                             "BMP File(*.bmp)", "All Files (*.*)"}));

    // The next snapshot starts in the folder of the last, which the settings keep.
    std::filesystem::create_directory(s.dir / "sub");
    s.prompter.AnswerSaveFile(SaveFileAnswer{Q(s.dir / "sub" / "a"), "JPEG File(*.jpg)"});
    ASSERT_EQ(s.saver.Save(nullptr, picture, false, s.font).outcome, SnapshotOutcome::kSaved);
    // JPEG is lossy, so only the type and the size are compared, not the pixels.
    EXPECT_EQ(QImageReader(Q(s.dir / "sub" / "a.jpg")).format(), "jpeg");
    EXPECT_EQ(QImage(Q(s.dir / "sub" / "a.jpg")).size(), QSize(352, 288));
    s.prompter.AnswerSaveFile(std::nullopt);
    // A second saver on the same store shows that the folder comes from the settings and not from
    // the first saver's memory.
    SnapshotSaver again(s.prompter, s.store);
    EXPECT_EQ(again.Save(nullptr, picture, false, s.font).outcome, SnapshotOutcome::kCancelled);
    EXPECT_EQ(s.prompter.AskedPrompts().back().text, Q(s.dir / "sub" / "B080005_CH01.jpg"));
}

// No to the zoom question, Cancel in the dialog and a channel without a picture write nothing
// and show no failure.
TEST(Snapshot, NoCancelAndNoPictureWriteNothingAndAreNoFailure) {
    struct Case {
        const char* what;
        bool zoomed;
        bool hasPicture;
        SnapshotOutcome outcome;
        // Queues this case's replies; it has to run before Save asks anything.
        std::function<void(ScriptedPrompter&)> answers;
        std::vector<ScriptedPrompter::Kind> asked;
    };
    using K = ScriptedPrompter::Kind;
    const Case cases[] = {
        {"No to the zoom question",
         true,
         true,
         SnapshotOutcome::kCancelled,
         [](ScriptedPrompter& p) { p.AnswerMessage(PromptButton::kNo); },
         {K::kMessage}},
        {"Cancel in the dialog",
         false,
         true,
         SnapshotOutcome::kCancelled,
         [](ScriptedPrompter& p) { p.AnswerSaveFile(std::nullopt); },
         {K::kSaveFile}},
        {"no picture yet",
         false,
         false,
         SnapshotOutcome::kNoPicture,
         [](ScriptedPrompter& p) { p.AnswerMessage(PromptButton::kOk); },
         {K::kMessage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Saver s;
        ChannelPicture picture = Picture(352, 288);
        // Only a picture with a zoomed part brings up the zoom question; the Cancel case leaves it
        // unset and goes straight to the dialog.
        if (c.zoomed) picture.zoomed = QRect(0, 0, 176, 144);
        c.answers(s.prompter);
        const SnapshotResult r = s.saver.Save(
            nullptr, c.hasPicture ? std::optional(picture) : std::nullopt, false, s.font);
        EXPECT_EQ(r.outcome, c.outcome);
        std::vector<K> kinds;
        for (const auto& a : s.prompter.AskedPrompts()) {
            kinds.push_back(a.kind);
            EXPECT_FALSE(a.text.contains("Cannot save")) << a.text.toStdString();
        }
        EXPECT_EQ(kinds, c.asked);
        std::size_t files = 0;
        // The settings file shares the folder and is not a snapshot, so it is left out of the
        // count.
        for (const auto& e : std::filesystem::directory_iterator(s.dir.Path()))
            files += e.path().filename() != "t.conf";
        EXPECT_EQ(files, 0u);
    }
}

}  // namespace
}  // namespace tarnwell::app
