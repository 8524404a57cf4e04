// Printing a channel's picture: the picture's place in the box with and without its own ratio,
// and a printed page — to PDF, rasterised back with pdftoppm — with the picture, header, footer,
// separators, heading and texts where the page puts them.

#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>

#include "app/snapshot/picture_printer.h"
#include "base/viewer_resources.h"
#include "support/qstring_printer.h"
#include "support/run_command.h"
#include "support/scripted_prompter.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

namespace tarnwell::app {
namespace {

using test::TempDir;

QString Q(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}

// The box is 640 x 480 units at (55, 120). A picture that keeps its ratio is scaled until one side
// touches the box, then centred along the other; without the ratio it takes the whole box.
TEST(PrintLayout, ThePictureKeepsItsRatioInsideTheBoxOrFillsIt) {
    struct Case {
        const char* what;
        int width, height;
        bool ratio;
        QRectF box;
    };
    // The expected boxes, worked by hand: 1920 x 1080 is 640 wide and 640 * 1080 / 1920 = 360
    // high, leaving 120 units, so y = 120 + 60 = 180. The 480 x 640 portrait is limited by height:
    // 360 wide, with 140 free on each side. 704 x 240 is treated as 704 x 480, which gives a
    // height of about 436.4 and y of about 141.8.
    const Case cases[] = {
        {"1920 x 1080 keeps its ratio", 1920, 1080, true, {55, 180, 640, 360}},
        {"4:3 fills it exactly", 704, 528, true, {55, 120, 640, 480}},
        {"a portrait picture", 480, 640, true, {55 + 140, 120, 360, 480}},
        {"field-sized counts double height",
         704,
         240,
         true,
         {55, 120 + (480 - 640 / (704.0 / 480)) / 2, 640, 640 / (704.0 / 480)}},
        {"without the ratio it fills the box", 1920, 1080, false, {55, 120, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRectF r = PictureBox(c.width, c.height, c.ratio);
        // A tolerance rather than equality, because ratios such as 704 / 480 have no exact binary
        // value.
        EXPECT_NEAR(r.x(), c.box.x(), 1e-9);
        EXPECT_NEAR(r.y(), c.box.y(), 1e-9);
        EXPECT_NEAR(r.width(), c.box.width(), 1e-9);
        EXPECT_NEAR(r.height(), c.box.height(), 1e-9);
    }
}

// A flat picture in one colour: Y, U, V of a clear green.
ChannelPicture Flat(int w, int h) {
    ChannelPicture p;
    p.width = w;
    p.height = h;
    p.y.assign(std::size_t(w) * h, 145);
    // Each chroma plane has half the luma's width and half its height, 960 x 540 for a 1920 x 1080
    // picture. The halves are rounded down, so sizes passed in should be even.
    p.u.assign(std::size_t(w / 2) * (h / 2), 54);
    p.v.assign(p.u.size(), 34);
    p.channel = 3;
    p.title = "Loading Bay";
    return p;
}

// A rasterised page, measured in the page's own units so that checks don't depend on the
// resolution. Both `scale` and `offsetY` must be set before Bounds is called, since it divides by
// `scale`. There is no horizontal offset: the 750 units span the full width of the image.
struct Page {
    QImage image;
    double scale = 0, offsetY = 0;  // page units to pixels: x * scale, y * scale + offsetY
    // The rows and columns (in units) of the pixels matching `match`, or an empty rectangle.
    template <typename Match>
    QRectF Bounds(QRectF within, Match match) const {
        // Start values that any matching pixel replaces; `right` still at -1 after the scan means
        // that nothing matched.
        int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
        const QRect px(int(within.left() * scale), int(within.top() * scale + offsetY),
                       int(within.width() * scale), int(within.height() * scale));
        // The search area is clamped to the image, so an area reaching past the sheet's edge never
        // reads a pixel outside it.
        for (int y = std::max(0, px.top()); y <= std::min(image.height() - 1, px.bottom()); ++y) {
            for (int x = std::max(0, px.left()); x <= std::min(image.width() - 1, px.right());
                 ++x) {
                if (!match(QColor(image.pixel(x, y)))) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right < 0) return {};
        // `right` and `bottom` are the last matching pixels themselves, hence the + 1. Even a
        // single match gives a non-empty rectangle, which lets callers use isEmpty() to mean
        // "nothing found".
        return QRectF(left / scale, (top - offsetY) / scale, (right + 1 - left) / scale,
                      (bottom + 1 - top) / scale);
    }
};

bool Green(const QColor& c) {
    return c.green() > 150 && c.red() < 90 && c.blue() < 90;
}
// Anything clearly darker than paper: white sums to 765, and a light grey of 200 per channel, at
// exactly 600, is not ink. The green picture counts as ink too, so areas searched with this must
// stay clear of it.
bool Ink(const QColor& c) {
    return c.red() + c.green() + c.blue() < 600;
}

TEST(PicturePrinter, APrintedPageHasEverythingInItsPlace) {
    TempDir dir;
    ScriptedPrompter prompter(test::FailTest());
    ResourceSources sources;
    sources.startDirectory = Q(dir.Path());
    const auto resources = BuildViewerResources(sources, prompter);
    ASSERT_NE(resources, nullptr);

    PicturePrinter printer(prompter, *resources);
    int dialogs = 0;
    // Accepts the dialog and counts the call, so the test can tell that one print asks exactly
    // once.
    printer.SetPrintDialogRunner([&](QPrinter&, QWidget*) { return ++dialogs > 0; });
    printer.SetClock([] { return QDateTime(QDate(2026, 3, 1), QTime(8, 0, 5)); });
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(Q(dir / "page.pdf"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // Positions are worked out over the whole sheet, so the printer must not take margins of its
    // own from it.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    ASSERT_TRUE(printer.Print(nullptr, pdf, Flat(1920, 1080), true));
    EXPECT_EQ(dialogs, 1);

    // With -singlefile the output name gets no page number, so the image is page.png, the name
    // loaded below.
    const auto raster =
        test::RunShell("pdftoppm -r 100 -png -singlefile " + (dir / "page.pdf").string() + " " +
                           (dir / "page").string(),
                       dir);
    ASSERT_EQ(raster.status, 0) << raster.err;
    Page page;
    page.image = QImage(Q(dir / "page.png"));
    ASSERT_FALSE(page.image.isNull());
    // A4 at 100 dots an inch, 750 x 1000 units centred on it.
    page.scale = std::min(page.image.width() / 750.0, page.image.height() / 1000.0);
    // A4 at this resolution is about 827 x 1169 pixels. The width is the tighter fit, at about
    // 1.10 pixels a unit, so the 1000 units take about 1103 rows and some 33 are left over above
    // and below.
    page.offsetY = (page.image.height() - 1000 * page.scale) / 2;

    // The picture: 640 x 360 units at (55, 180), within 1 % of the page.
    const QRectF picture = page.Bounds({0, 0, 750, 1000}, Green);
    EXPECT_NEAR(picture.x(), 55, 7.5);
    EXPECT_NEAR(picture.y(), 180, 10);
    EXPECT_NEAR(picture.width(), 640, 7.5);
    EXPECT_NEAR(picture.height(), 360, 10);

    // The pictures of the page furniture, each in its band and nothing between them.
    struct Band {
        const char* what;
        QRectF area;  // where its ink must lie
        bool inked;
    };
    // The picture covers y 180 to 540; the two empty bands around it stop at 175 and start at 545,
    // so blurred picture edges don't count as ink.
    const Band bands[] = {
        {"header", {55, 10, 640, 64}, true},
        {"first separator", {55, 648, 640, 10}, true},
        {"second separator", {55, 838, 640, 10}, true},
        {"footer", {55, 910, 640, 32}, true},
        {"above the picture", {0, 80, 750, 95}, false},
        {"below the picture", {0, 545, 750, 100}, false},
        {"left margin", {0, 0, 50, 1000}, false},
        {"below the footer", {0, 950, 750, 50}, false},
    };
    for (const Band& b : bands) {
        SCOPED_TRACE(b.what);
        EXPECT_EQ(!page.Bounds(b.area, Ink).isEmpty(), b.inked);
    }
    // The heading, centred on the page at 685; the four lines from x 200 at 720, 750, 780, 810.
    const QRectF heading = page.Bounds({0, 670, 750, 40}, Ink);
    ASSERT_FALSE(heading.isEmpty());
    EXPECT_NEAR(heading.center().x(), 375, 7.5);
    EXPECT_NEAR(heading.top(), 685, 10);
    for (int y : {720, 750, 780, 810}) {
        SCOPED_TRACE(y);
        const QRectF line = page.Bounds({0, y - 5.0, 750, 28}, Ink);
        ASSERT_FALSE(line.isEmpty());
        EXPECT_NEAR(line.left(), 200, 7.5);
        EXPECT_NEAR(line.top(), y, 10);
        EXPECT_GT(line.width(), 100);
    }
}

// Three attempts share one prompter, so the number of asked prompts adds up: none after the
// cancel, one after the failed start, two after the missing picture.
TEST(PicturePrinter, CancelPrintsNothingAndAPageThatCannotStartSaysSo) {
    TempDir dir;
    ScriptedPrompter prompter(test::FailTest());
    ResourceSources sources;
    sources.startDirectory = Q(dir.Path());
    const auto resources = BuildViewerResources(sources, prompter);
    ASSERT_NE(resources, nullptr);
    PicturePrinter printer(prompter, *resources);
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);

    printer.SetPrintDialogRunner([](QPrinter&, QWidget*) { return false; });
    pdf.setOutputFileName(Q(dir / "cancelled.pdf"));
    EXPECT_FALSE(printer.Print(nullptr, pdf, Flat(704, 480), true));
    // The dialog has to come before painting starts, as starting a PDF would already create the
    // file.
    EXPECT_FALSE(std::filesystem::exists(dir / "cancelled.pdf"));
    EXPECT_TRUE(prompter.AskedPrompts().empty());

    printer.SetPrintDialogRunner([](QPrinter&, QWidget*) { return true; });
    // The folder "missing" is never created, so the PDF cannot be opened for writing.
    pdf.setOutputFileName(Q(dir / "missing" / "p.pdf"));
    // The answer is queued first because the message is asked and answered inside Print.
    prompter.AnswerMessage(PromptButton::kOk);
    EXPECT_FALSE(printer.Print(nullptr, pdf, Flat(704, 480), true));
    ASSERT_EQ(prompter.AskedPrompts().size(), 1u);
    EXPECT_EQ(prompter.AskedPrompts()[0].text, "Could not start page (printing)");
    EXPECT_EQ(prompter.AskedPrompts()[0].icon, PromptIcon::kCritical);

    // No picture yet: said, and the print dialog never opens.
    printer.SetPrintDialogRunner([](QPrinter&, QWidget*) {
        ADD_FAILURE() << "the print dialog opened";
        return false;
    });
    prompter.AnswerMessage(PromptButton::kOk);
    EXPECT_FALSE(printer.Print(nullptr, pdf, std::nullopt, true));
    EXPECT_EQ(prompter.AskedPrompts().size(), 2u);
}

}  // namespace
}  // namespace tarnwell::app
