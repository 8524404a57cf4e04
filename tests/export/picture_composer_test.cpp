// The encoder's pictures made by the composer against the export's RGB path, rebuilt here from
// its parts: the decoded picture (top field doubled when deinterlaced) to RGB24 on the colour
// converter's fast path, enlarged when field-sized, DrawOverlay, RGB24 to YUY2, YUY2 to I420. The
// rows the texts change must come out identical; every other row within the rounding of that
// round trip (PSNR of at least 48 dB per picture; in fact they are equal too).

#include "export/avi/picture_composer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "export/avi/avi_frame_pipeline.h"
#include "export/overlay/overlay.h"
#include "media/colour/colour_converter.h"
#include "media/image/picture_ops.h"
#include "ssf/format/stream_types.h"
#include "support/video_test_streams.h"

namespace tarnwell::avi {
namespace {

const ssf::Guid kOrdinaryH264 = ssf::GuidLiteral("{7E098AAE-9E8E-4D3F-B969-08B9CAF26DA1}");

// Both pictures come from the same RGB pixels, so wherever they differ the texts are the cause.
// TextRows relies on this.
struct Reference {
    std::vector<std::uint8_t> withTexts;     // I420
    std::vector<std::uint8_t> withoutTexts;  // I420, the same path without DrawOverlay
};

// The export's RGB path for one decoded picture, with and without the texts.
Reference RgbPath(const media::ExportPicture& p, int aviWidth, int aviHeight,
                  const AviFrame& frame) {
    const int w = p.width, h = p.height;
    media::ConstYuvPlanes source = p.planes;
    std::vector<std::uint8_t> doubled[3];
    // The doubled picture needs planes of its own, as the decoder's are read-only here. source is
    // pointed at them before they are filled, which works because it holds only pointers and is
    // first read after DoubleField has run.
    if (p.doubleTopField) {
        doubled[0].assign(static_cast<std::size_t>(w) * h, 0);
        doubled[1].assign(static_cast<std::size_t>(w) * h / 4, 128);
        doubled[2].assign(static_cast<std::size_t>(w) * h / 4, 128);
        media::YuvPlanes out;
        for (int i = 0; i < 3; ++i) {
            out.plane[i] = doubled[i].data();
            out.pitch[i] = i == 0 ? w : w / 2;
            source.plane[i] = doubled[i].data();
            source.pitch[i] = out.pitch[i];
        }
        media::DoubleField(w, h, p.planes, out, 0);
    }
    // Allocated for the AVI's size, not the picture's: a field-sized 704x240 picture goes through
    // a converter set up for 704x480.
    media::ColourConverter cvt;
    EXPECT_EQ(cvt.Allocate(aviWidth, aviHeight, 0), 1);
    // The expected bytes hold for the fast path's arithmetic, so the reference must be known to
    // have taken it.
    EXPECT_TRUE(cvt.FastPath());
    const std::uint8_t* rgb = cvt.I420ToRgb24(w, h, source.plane, source.pitch[0], source.pitch[1]);
    std::vector<std::uint8_t> picture(static_cast<std::size_t>(aviWidth) * aviHeight * 3);
    // The plain copy takes aviWidth x aviHeight x 3 bytes, so it needs w to equal aviWidth as
    // well. The callers ensure that by using the stream's width for the AVI.
    if (h == aviHeight) {
        std::memcpy(picture.data(), rgb, picture.size());
    } else {
        std::vector<std::uint8_t> small(rgb, rgb + static_cast<std::size_t>(w) * h * 3);
        // The scaler's work space is the full output plus 64 more pixels for each output row: for
        // 704x480 that is 1013760 + 92160 bytes.
        std::vector<std::uint8_t> temp(picture.size() +
                                       64 * 3 * static_cast<std::size_t>(aviHeight));
        EXPECT_EQ(media::ScaleUpRgb24(0, 0, w, h, aviWidth, aviHeight, w, small.data(),
                                      picture.data(), temp.data()),
                  1);
    }
    // YUY2 has two bytes a pixel and I420 one and a half, hence three quarters of the size: 675840
    // bytes become 506880 at 704x480. The result is copied out because the same converter runs
    // again for the second picture.
    auto toI420 = [&](const std::vector<std::uint8_t>& bgr) {
        std::vector<std::uint8_t> yuy2(static_cast<std::size_t>(aviWidth) * aviHeight * 2);
        cvt.Rgb24ToYuy2(aviWidth / 2, aviHeight, bgr.data(), yuy2.data());
        const std::uint8_t* i420 =
            cvt.Yuy2ToI420(aviWidth, aviHeight, aviHeight / 2, yuy2.data(), aviWidth, aviWidth * 2);
        return std::vector<std::uint8_t>(i420, i420 + yuy2.size() * 3 / 4);
    };
    Reference ref;
    // This must come before DrawOverlay, which draws into picture itself; afterwards the pixels
    // without texts are gone.
    ref.withoutTexts = toI420(picture);
    DrawOverlay(picture.data(), aviWidth, aviHeight, frame);
    ref.withTexts = toI420(picture);
    return ref;
}

// Peak signal-to-noise ratio in dB over all bytes; b must be at least as long as a. Equal input,
// and empty input too, gives infinity rather than a division by zero. A difference of one in every
// byte gives about 48.13 dB, just above the limit of 48 used below.
double Psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    return sum == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

// Rows (luma, or chroma row r / 2) whose bytes the texts change, from the reference alone.
std::vector<bool> TextRows(const Reference& ref, int width, int height) {
    std::vector<bool> rows(static_cast<std::size_t>(height), false);
    const std::size_t luma = static_cast<std::size_t>(width) * height;
    for (int r = 0; r < height; ++r) {
        const auto* a = ref.withTexts.data() + static_cast<std::size_t>(r) * width;
        const auto* b = ref.withoutTexts.data() + static_cast<std::size_t>(r) * width;
        if (std::memcmp(a, b, static_cast<std::size_t>(width)) != 0) rows[r] = true;
    }
    // One chroma row serves two luma rows, so a change in chroma row 5 marks rows 10 and 11, even
    // if their luma is unchanged.
    for (int c = 0; c < height / 2; ++c) {
        for (std::size_t plane = 0; plane < 2; ++plane) {
            const std::size_t at =
                luma + plane * luma / 4 + static_cast<std::size_t>(c) * width / 2;
            if (std::memcmp(ref.withTexts.data() + at, ref.withoutTexts.data() + at,
                            static_cast<std::size_t>(width) / 2) != 0) {
                rows[2 * c] = rows[2 * c + 1] = true;
            }
        }
    }
    return rows;
}

// The I420 bytes of the given luma rows (and their chroma rows), or of all other rows.
std::vector<std::uint8_t> Rows(const std::vector<std::uint8_t>& i420, const std::vector<bool>& pick,
                               bool picked, int width, int height) {
    // Called once with picked true and once with false, this splits a picture into two parts that
    // together hold each byte once.
    std::vector<std::uint8_t> out;
    const std::size_t luma = static_cast<std::size_t>(width) * height;
    for (int r = 0; r < height; ++r) {
        if (pick[r] != picked) continue;
        const auto* row = i420.data() + static_cast<std::size_t>(r) * width;
        out.insert(out.end(), row, row + width);
        // A chroma row goes with the even one of its two luma rows: row 10 brings row 5 of both
        // chroma planes, row 11 brings none.
        if (r % 2 == 0) {
            for (std::size_t plane = 0; plane < 2; ++plane) {
                const auto* c = i420.data() + luma + plane * luma / 4 +
                                static_cast<std::size_t>(r / 2) * width / 2;
                out.insert(out.end(), c, c + width / 2);
            }
        }
    }
    return out;
}

// The clock is drawn in every case, so title and captions only add to it. captions also moves the
// title to the bottom.
struct Case {
    const char* name;
    int width, height;
    ssf::Guid type;
    bool title;
    bool captions;
    int bFrames = 0;
};

TEST(PictureComposer, TextRowsIdenticalAndOtherRowsWithinTheRoundTripOfTheRgbPath) {
    const Case cases[] = {
        {"704x480, deinterlaced, clock", 704, 480, kOrdinaryH264, false, false, 2},
        {"352x288, clock", 352, 288, kOrdinaryH264, false, false},
        {"1920x1080, deinterlaced, clock", 1920, 1080, kOrdinaryH264, false, false},
        {"720x576 progressive, title and captions", 720, 576, ssf::kGuidH264Progressive, true,
         true},
        {"704x240 field-sized, clock and title", 704, 240, kOrdinaryH264, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::StreamSpec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.frames = 4;
        spec.gop = 4;
        spec.bFrames = c.bFrames;
        // Saturated colours, so that the RGB round trip clips somewhere.
        spec.seed = 5;
        const auto frames = test::EncodeStream(spec);
        media::ExportDecoder decoder;
        ASSERT_EQ(decoder.Open(frames[0].bytes.data(), static_cast<int>(frames[0].bytes.size()),
                               c.width, c.height, c.type),
                  1);
        const int aviWidth = c.width;
        // Field-sized pictures are shown at twice their height, so 704x240 becomes a 704x480 AVI
        // and takes the enlarging branch of RgbPath.
        const int aviHeight = IsFieldSized(c.width, c.height) ? c.height * 2 : c.height;
        // One composer serves the whole stream, so anything it keeps from one picture's texts is
        // put to the test by the next picture's.
        PictureComposer composer;
        ASSERT_TRUE(composer.Setup(aviWidth, aviHeight));

        AviFrame frame;
        frame.recordingStart = {2026, 12, 0, 16, 10, 0, 58, 0};
        frame.showTitle = c.title ? 1 : 0;
        frame.title = "CAM 7 Loading Bay";
        frame.titleAtBottom = c.captions ? 1 : 0;
        if (c.captions) {
            frame.captions[0] = "POS 0042 COFFEE 3.10";
            frame.captions[3] = "POS 0043 WATER 1.20";
        }
        int pictures = 0;
        auto check = [&](const media::ExportPicture& picture) {
            // Counted before use, so the first picture gets 1000 ms and the clock 10:00:59, and
            // the second carries into the next minute. A failed ASSERT below leaves only this
            // lambda; the picture stays counted and the loops go on.
            ++pictures;
            // The clock changes from one picture to the next: 10:00:58, 10:00:59, 10:01:00, ...
            frame.time_ms = static_cast<std::uint32_t>(1000 * pictures);
            const Reference ref = RgbPath(picture, aviWidth, aviHeight, frame);
            // The buffer starts as 0xCD throughout, so bytes the composer fails to write show up
            // as differences from the reference.
            std::vector<std::uint8_t> got(ref.withTexts.size(), 0xCD);
            ASSERT_TRUE(composer.Compose(picture, frame, got.data()));
            const std::vector<bool> text = TextRows(ref, aviWidth, aviHeight);
            // Without this check a picture with no text rows would pass the next comparison as
            // empty against empty.
            ASSERT_NE(std::count(text.begin(), text.end(), true), 0) << "no text drawn";
            EXPECT_EQ(Rows(got, text, true, aviWidth, aviHeight),
                      Rows(ref.withTexts, text, true, aviWidth, aviHeight))
                << "picture " << pictures << ": the texts' rows differ";
            const auto gotRest = Rows(got, text, false, aviWidth, aviHeight);
            const auto wantRest = Rows(ref.withTexts, text, false, aviWidth, aviHeight);
            EXPECT_GE(Psnr(gotRest, wantRest), 48.0) << "picture " << pictures;
            // The round-trip kernel reproduces the arithmetic, so nothing is lost at all.
            EXPECT_TRUE(gotRest == wantRest) << "picture " << pictures;
        };
        for (const auto& f : frames) {
            // A call may yield no picture, as when B-frames make the decoder hold some back; those
            // come out of DrainPicture after the last frame. Each picture is checked before the
            // decoder is called again, so its planes need not outlast that call.
            media::ExportPicture picture;
            if (decoder.DecodePicture(f.bytes.data(), static_cast<int>(f.bytes.size()), nullptr, 0,
                                      f.key ? 1 : 0, 0, picture) == 1) {
                check(picture);
            }
        }
        media::ExportPicture picture;
        while (decoder.DrainPicture(picture) == 1) check(picture);
        // Makes sure that the four encoded frames all came through; otherwise a decoder that gave
        // nothing would let the case pass unchecked.
        EXPECT_EQ(pictures, 4);
    }
}

// A picture of another size than the AVI's is refused and nothing is written.
TEST(PictureComposer, RefusesPicturesOfAnotherSize) {
    test::StreamSpec spec;
    spec.width = 176;
    spec.height = 144;
    spec.frames = 1;
    const auto frames = test::EncodeStream(spec);
    media::ExportDecoder decoder;
    ASSERT_EQ(decoder.Open(frames[0].bytes.data(), static_cast<int>(frames[0].bytes.size()), 176,
                           144, kOrdinaryH264),
              1);
    media::ExportPicture picture;
    ASSERT_EQ(
        decoder.DecodePicture(frames[0].bytes.data(), static_cast<int>(frames[0].bytes.size()),
                              nullptr, 0, 1, 0, picture),
        1);
    PictureComposer composer;
    // Both sides are twice the picture's 176x144, so this is not the field-sized case, where the
    // height alone doubles.
    ASSERT_TRUE(composer.Setup(352, 288));
    std::vector<std::uint8_t> out(352 * 288 * 3 / 2, 0xCD);
    EXPECT_FALSE(composer.Compose(picture, AviFrame{}, out.data()));
    // All 152064 bytes must still hold the fill value, which shows that the refusal comes before
    // any output.
    EXPECT_EQ(std::count(out.begin(), out.end(), 0xCD), static_cast<std::ptrdiff_t>(out.size()));
    EXPECT_FALSE(composer.Setup(351, 288)) << "odd sizes cannot be encoded";
}

}  // namespace
}  // namespace tarnwell::avi
