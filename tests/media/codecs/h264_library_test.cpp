// The H.264 library and its member of the decoder family, against the ffmpeg command's decoding
// of the same elementary stream.

#include "media/codecs/h264_library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "media/video/h264_video_decoder.h"
#include "support/video_test_streams.h"

namespace tarnwell::media {
namespace {

using test::CodedFrame;
using test::StreamSpec;

// The two lists run in step: headers[i] is the header as it stood when picture i came out.
struct LibraryOutput {
    std::vector<std::string> md5s;
    std::vector<H264DecodeHeader> headers;
};

// Every frame through one library decoder, then empty frames until no more pictures come.
LibraryOutput DecodeWithLibrary(const std::vector<CodedFrame>& frames) {
    LibraryOutput out;
    H264Library* decoder = nullptr;
    // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void; the null
    // check below does the stopping.
    EXPECT_NE(CreateH264Library(&decoder), 0);
    if (decoder == nullptr) return out;
    auto header = std::make_unique<H264DecodeHeader>();
    std::memset(header.get(), 0, sizeof *header);
    header->recordSize = 36;
    header->flags = 0x04000010;
    auto take = [&](std::uint8_t* picture[3]) {
        // The visible size is the coded size less the margins. With 352x288 coded and margins 16,
        // 2, 8 and 6 that is 328x280.
        const int w = header->codedWidth - header->marginLeft - header->marginRight;
        const int h = header->codedHeight - header->marginTop - header->marginBottom;
        // lineStride counts the left and right margins on top of the distance between two rows, so
        // both come off to give the pitch. Using it unchanged would slant the picture whenever the
        // stream is cropped.
        const int pitch =
            static_cast<int>(header->lineStride) - header->marginLeft - header->marginRight;
        const std::uint8_t* planes[3] = {picture[0], picture[1], picture[2]};
        const int pitches[3] = {pitch, pitch / 2, pitch / 2};
        out.md5s.push_back(test::PackedMd5(planes, pitches, w, h));
        // Copied now because the next Decode call is given the same header object.
        out.headers.push_back(*header);
    };
    for (const CodedFrame& f : frames) {
        // Cleared before each call, since a pointer that is still null afterwards is how a call
        // without a picture is recognised.
        std::uint8_t* picture[3] = {nullptr, nullptr, nullptr};
        // Holding a picture back is no failure: the result is non-zero then as well, and only
        // picture[0] tells the two apart.
        EXPECT_NE(decoder->Decode(f.bytes.data(), static_cast<int>(f.bytes.size()), picture,
                                  header.get()),
                  0);
        if (picture[0] != nullptr) take(picture);
    }
    // No data and length 0 ask for pictures still held for reordering. With B-frames, output lags
    // behind input, so the list would end short without this loop.
    for (;;) {
        std::uint8_t* picture[3] = {nullptr, nullptr, nullptr};
        EXPECT_NE(decoder->Decode(nullptr, 0, picture, header.get()), 0);
        if (picture[0] == nullptr) break;
        take(picture);
    }
    decoder->Shutdown();
    decoder->Release();
    return out;
}

// Width and height are what the encoder is given; the shown size and the four margins are what the
// decoder's header must report.
struct StreamCase {
    const char* name;
    int width, height;
    std::string x264Params;
    int bFrames;
    int shownWidth, shownHeight;
    int left, top, right, bottom;
    std::string ffmpegOptions;
};

// Every picture's MD5 and the picture count equal the ffmpeg command's, cropped sizes included.
TEST(H264Library, PicturesEqualFfmpeg) {
    // The margins follow the order of crop-rect: left, top, right, bottom. H.264 codes whole
    // 16-line macroblocks, so 1080 lines are coded as 1088 and leave a bottom margin of 8.
    const StreamCase cases[] = {
        {"CIF", 352, 288, "", 0, 352, 288, 0, 0, 0, 0, ""},
        {"D1 NTSC", 704, 480, "", 0, 704, 480, 0, 0, 0, 0, ""},
        {"1080 coded as 1088", 1920, 1080, "", 0, 1920, 1080, 0, 0, 0, 8, ""},
        // The ffmpeg command keeps unaligned left crops only when asked to.
        {"crop on all sides", 352, 288, "crop-rect=16,2,8,6", 0, 328, 280, 16, 2, 8, 6,
         "-flags unaligned"},
        {"B-frames held back", 352, 288, "", 2, 352, 288, 0, 0, 0, 0, ""},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        StreamSpec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.frames = c.width > 1000 ? 4 : 12;
        spec.x264Params = c.x264Params;
        spec.bFrames = c.bFrames;
        const auto frames = test::EncodeStream(spec);
        const auto want = test::FfmpegFrameMd5(frames, "h264", c.ffmpegOptions);
        const LibraryOutput got = DecodeWithLibrary(frames);
        // Checked before the comparison so that two empty lists cannot pass as equal; it also
        // ensures that front() below has an element.
        ASSERT_EQ(want.size(), static_cast<std::size_t>(spec.frames));
        ASSERT_EQ(got.md5s, want);
        const H264DecodeHeader& h = got.headers.front();
        EXPECT_EQ(h.shownWidth, c.shownWidth);
        EXPECT_EQ(h.shownHeight, c.shownHeight);
        // The size is reported twice, directly and through the margins, and both ways must agree.
        EXPECT_EQ(h.codedWidth - h.marginLeft - h.marginRight, c.shownWidth);
        EXPECT_EQ(h.codedHeight - h.marginTop - h.marginBottom, c.shownHeight);
        EXPECT_EQ(h.marginLeft, c.left);
        EXPECT_EQ(h.marginTop, c.top);
        EXPECT_EQ(h.marginRight, c.right);
        EXPECT_EQ(h.marginBottom, c.bottom);
        EXPECT_EQ(h.pictureType, 1u) << "the first picture is an I picture";
    }
}

TEST(H264Library, FailsOnGarbageAndAfterShutdown) {
    H264Library* decoder = nullptr;
    ASSERT_NE(CreateH264Library(&decoder), 0);
    H264DecodeHeader header{};
    std::uint8_t* picture[3] = {nullptr, nullptr, nullptr};
    // A start code and a NAL header with the forbidden bit set.
    const std::uint8_t garbage[] = {0, 0, 0, 1, 0xFF, 0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(decoder->Decode(garbage, sizeof garbage, picture, &header), 0);
    EXPECT_EQ(picture[0], nullptr);
    decoder->Shutdown();
    StreamSpec spec;
    spec.frames = 1;
    const auto frames = test::EncodeStream(spec);
    // This stream is valid, so the 0 comes from the shutdown and not from the data. The object
    // still has to be released afterwards.
    EXPECT_EQ(decoder->Decode(frames[0].bytes.data(), static_cast<int>(frames[0].bytes.size()),
                              picture, &header),
              0);
    decoder->Release();
}

// --- the family member ---

std::vector<CodedFrame> Stream(int width, int height, int frames, int bFrames = 0,
                               const std::string& x264Params = "") {
    StreamSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = frames;
    spec.bFrames = bFrames;
    spec.x264Params = x264Params;
    return test::EncodeStream(spec);
}

// Returns the member's result: 1 for a picture, 0 for a frame held back, 2 for an error or a
// closed decoder. Clearing the call first keeps values of an earlier picture from passing as new
// ones.
int DecodeFrame(VideoDecoder& d, const CodedFrame& f, VideoDecodeCall& out) {
    out = VideoDecodeCall{};
    out.data = f.bytes.data();
    out.length = static_cast<int>(f.bytes.size());
    return d.Decode(&out);
}

// The member reports the cropped size (coded size less the margins) and a luma pitch that the
// planes really have: every picture equals ffmpeg's.
TEST(H264Member, ReportsCroppedSizeAndMatchesFfmpeg) {
    const auto frames = Stream(352, 288, 8, 0, "crop-rect=16,2,8,6");
    const auto want = test::FfmpegFrameMd5(frames, "h264", "-flags unaligned");
    H264VideoDecoder d;
    VideoStreamInfo info;
    ASSERT_EQ(d.Open(ssf::kCodecH264, frames[0].bytes.data(),
                     static_cast<int>(frames[0].bytes.size()), &info),
              1);
    EXPECT_EQ(info.width, 328);
    EXPECT_EQ(info.height, 280);
    EXPECT_EQ(info.displayWidth, 328);
    EXPECT_EQ(info.displayHeight, 280);
    // Zero although the stream crops 16 columns and 2 rows: the plane pointers handed out already
    // start at the first visible sample, so adding the margins again would shift the picture.
    EXPECT_EQ(info.left, 0);
    EXPECT_EQ(info.top, 0);
    EXPECT_EQ(info.chromaPitch, info.lumaPitch >> 1);
    EXPECT_GE(info.lumaPitch, 328);
    std::vector<std::string> got;
    // Starts again at frame 0, which Open has already seen. The probe must not use it up, or the
    // list would not match ffmpeg's 8 pictures. Without B-frames each call returns its picture at
    // once, so no draining is needed.
    for (const CodedFrame& f : frames) {
        VideoDecodeCall out;
        ASSERT_EQ(DecodeFrame(d, f, out), 1);
        EXPECT_EQ(out.width, 328);
        EXPECT_EQ(out.height, 280);
        EXPECT_EQ(out.chromaPitch, out.lumaPitch >> 1);
        const std::uint8_t* planes[3] = {out.y, out.u, out.v};
        const int pitches[3] = {out.lumaPitch, out.chromaPitch, out.chromaPitch};
        got.push_back(test::PackedMd5(planes, pitches, out.width, out.height));
    }
    EXPECT_EQ(got, want);
    d.Close();
    EXPECT_EQ(d.IsOpen(), 0);
    VideoDecodeCall out;
    EXPECT_EQ(DecodeFrame(d, frames[0], out), 2) << "closed";
    VideoStreamInfo again;
    EXPECT_EQ(d.Open(ssf::kCodecH264, frames[0].bytes.data(),
                     static_cast<int>(frames[0].bytes.size()), &again),
              1)
        << "a closed decoder opens again";
}

// A frame the library holds back for reordering yields 0, not 2, and leaves the outputs alone.
TEST(H264Member, BufferedFrameYieldsNoPictureNotError) {
    const auto frames = Stream(176, 144, 6, 2);
    H264VideoDecoder d;
    VideoStreamInfo info;
    ASSERT_EQ(d.Open(ssf::kCodecH264, frames[0].bytes.data(),
                     static_cast<int>(frames[0].bytes.size()), &info),
              1)
        << "the probe asks for the held-back picture";
    EXPECT_EQ(info.width, 176);
    // Filled by hand because DecodeFrame would reset the width, whose odd value shows whether
    // Decode wrote to the outputs.
    VideoDecodeCall out{};
    out.data = frames[0].bytes.data();
    out.length = static_cast<int>(frames[0].bytes.size());
    out.width = 12345;
    EXPECT_EQ(d.Decode(&out), 0);
    EXPECT_EQ(out.y, nullptr);
    EXPECT_EQ(out.width, 12345);
}

// A library double that counts its objects and can fault on demand.
struct FakeLibrary {
    // Static because the member is given only a plain function, Create, which has no object to
    // keep counts in. The values therefore last from test to test until Reset.
    static inline int created = 0;
    static inline int released = 0;
    static inline int decodes = 0;
    static inline bool faultOnDecode = false;
    static inline bool failCreate = false;
    // Objects created and not yet released, including the one a decoder is using. Its size equals
    // created less released.
    static inline std::vector<H264Library*> live;

    class Decoder final : public H264Library {
      public:
        int Decode(const std::uint8_t*, int, std::uint8_t* picture[3],
                   H264DecodeHeader* header) override {
            // Counted before the fault, so a call that faults is included.
            ++decodes;
            if (faultOnDecode) Fault();
            // One 4:2:0 picture of 64x16 in 1536 bytes: luma takes the first 1024, the chroma
            // planes start at 1024 and 1280 with 256 bytes each.
            static std::uint8_t planes[64 * 16 * 3 / 2];
            header->codedWidth = 64;
            header->codedHeight = 16;
            header->lineStride = 64;
            picture[0] = planes;
            picture[1] = planes + 64 * 16;
            picture[2] = planes + 64 * 16 + 32 * 8;
            return 1;
        }
        void Shutdown() override {}
        void Release() override {
            ++released;
            // Has to leave the list before it is deleted, or FreeAbandoned would release it a
            // second time.
            std::erase(live, this);
            delete this;
        }

      private:
        // Private, so that an object can end only through Release and the counts stay right.
        ~Decoder() = default;
        // A real invalid read, not a call the sanitizers would stop first. The address comes
        // through a volatile so the optimiser cannot see it (GCC 12 at -O3 would flag a constant
        // one with -Warray-bounds).
        __attribute__((no_sanitize("address", "undefined"), noinline)) static void Fault() {
            static volatile std::uintptr_t address = 16;
            // The target is volatile too, so the read must be carried out although its value is
            // thrown away.
            volatile const std::uint8_t* bad = reinterpret_cast<const std::uint8_t*>(address);
            (void)*bad;
        }
    };

    static int Create(H264Library** d) {
        // Returns before counting, so created holds successful calls only.
        if (failCreate) return 0;
        ++created;
        *d = new Decoder;
        live.push_back(*d);
        return 1;
    }
    // Objects the member abandoned after a fault: the double survives faults, so free them.
    static void FreeAbandoned() {
        while (!live.empty()) live.front()->Release();
    }
    static void Reset() {
        // Must come before the counters are cleared, because each Release adds to released. Call
        // Reset only when no decoder is using a double: the objects in use are in the list and
        // would be freed too.
        FreeAbandoned();
        created = released = decodes = 0;
        faultOnDecode = failCreate = false;
    }
};

TEST(H264Member, OpenProbesWithOneObjectThenStartsAFreshOne) {
    FakeLibrary::Reset();
    {
        H264VideoDecoder d(FakeLibrary::Create);
        const std::uint8_t frame[8] = {0, 0, 0, 1, 0x65};
        VideoStreamInfo info;
        ASSERT_EQ(d.Open(ssf::kCodecH264, frame, sizeof frame, &info), 1);
        // One object for the probe and one for the stream, so the probe frame leaves no trace in
        // the decoder that goes on to play it. The single Decode call belongs to the probe.
        EXPECT_EQ(FakeLibrary::created, 2);
        EXPECT_EQ(FakeLibrary::released, 1) << "the probe decoder is gone";
        EXPECT_EQ(FakeLibrary::decodes, 1);
        EXPECT_EQ(info.width, 64);
        EXPECT_EQ(info.height, 16);
        // Open on an open decoder changes nothing and does not call the library.
        VideoStreamInfo second{};
        EXPECT_EQ(d.Open(ssf::kCodecH264, frame, sizeof frame, &second), 1);
        EXPECT_EQ(FakeLibrary::created, 2);
        EXPECT_EQ(FakeLibrary::decodes, 1);
        // Open returns 1 here without filling in the stream information, so the caller keeps its
        // zeros.
        EXPECT_EQ(second.width, 0);
        EXPECT_EQ(d.Control(1, 2), 0);
    }
    EXPECT_EQ(FakeLibrary::released, 2) << "destruction closes";

    FakeLibrary::Reset();
    // Set after Reset, which would clear it again.
    FakeLibrary::failCreate = true;
    H264VideoDecoder d(FakeLibrary::Create);
    const std::uint8_t frame[8] = {0, 0, 0, 1, 0x65};
    VideoStreamInfo info;
    EXPECT_EQ(d.Open(ssf::kCodecH264, frame, sizeof frame, &info), 0);
    EXPECT_EQ(d.IsOpen(), 0);
}

// A processor fault inside the library becomes a result: Open fails; Decode returns 2 and the
// decoder stays open on a fresh library object.
TEST(H264Member, ProcessorFaultsBecomeResults) {
    const std::uint8_t frame[8] = {0, 0, 0, 1, 0x65};
    FakeLibrary::Reset();
    FakeLibrary::faultOnDecode = true;
    {
        H264VideoDecoder d(FakeLibrary::Create);
        VideoStreamInfo info;
        EXPECT_EQ(d.Open(ssf::kCodecH264, frame, sizeof frame, &info), 0);
        EXPECT_EQ(d.IsOpen(), 0);
        EXPECT_EQ(FakeLibrary::released, 0) << "the faulted probe is abandoned, not released";
    }
    // Also frees the probe object that the block above left behind.
    FakeLibrary::Reset();
    H264VideoDecoder d(FakeLibrary::Create);
    VideoStreamInfo info;
    ASSERT_EQ(d.Open(ssf::kCodecH264, frame, sizeof frame, &info), 1);
    FakeLibrary::faultOnDecode = true;
    VideoDecodeCall out{};
    out.data = frame;
    out.length = sizeof frame;
    // The object that faulted is given up and a new one takes its place within this call, which is
    // why the next Decode can succeed without another Open.
    EXPECT_EQ(d.Decode(&out), 2);
    EXPECT_EQ(d.IsOpen(), 1);
    FakeLibrary::faultOnDecode = false;
    EXPECT_EQ(d.Decode(&out), 1) << "decoding goes on";
    EXPECT_EQ(out.width, 64);
    EXPECT_EQ(FakeLibrary::released, 1)
        << "only the probe was released; the faulted object was abandoned";
    // Close comes first because the list still holds the decoder's current object; freeing the
    // list earlier would delete it while the decoder uses it.
    d.Close();
    FakeLibrary::FreeAbandoned();
}

}  // namespace
}  // namespace tarnwell::media
