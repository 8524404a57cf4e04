// tarnwell-cli decode FILE [--count N] (--framemd5 | --yuv OUT.yuv | -o DIR)
// Plays a backup's video through the file source and demultiplexer and decodes every frame with
// the video decoder family (motion JPEG with the JPEG frame decoder), then prints one
// "time_ms,md5" line per picture (MD5 of the tightly packed I420 picture: the bytes
// `ffmpeg -f framemd5 -pix_fmt yuv420p` hashes), appends the pictures to a raw I420 file, or
// writes each picture as PNG through the colour converter.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/md5.h>
#include <libavutil/mem.h>
}

#include "commands.h"
#include "help_text.h"
#include "media/codecs/jpeg_decoder.h"
#include "media/colour/colour_converter.h"
#include "media/image/still_image_writer.h"
#include "media/video/video_decoder.h"
#include "source_playback.h"
#include "ssf/format/stream_types.h"
#include "ssf/source/demuxer.h"
#include "ssf/source/frame_source.h"

namespace tarnwell::cli {
namespace {

// ParseFileArgs is not used here because options such as --count take a value; every mistake found
// in DecodeCommand prints this text.
constexpr const char* kUsage =
    "usage: tarnwell-cli decode FILE [--count N] (--framemd5 | --yuv OUT.yuv | -o DIR)\n";

// kNone also stands for "not chosen yet" while DecodeCommand reads its arguments, and the command
// refuses to go on with it, so a Decoder made there has a real output.
enum class Output { kNone, kFrameMd5, kYuv, kPng };

// One picture in hand: three planes with their pitches.
struct Picture {
    // Y, U, V in that order. The pointers are borrowed from the decoder that made the picture:
    // Emit uses them before it returns and keeps none of them.
    const std::uint8_t* plane[3];
    int pitch[3];
    int width;
    int height;
};

// Turns coded frames into output pictures. Frame() takes units one by one, and the first one makes
// Start() choose either m_jpeg or m_member; from then on each picture goes through Emit(). Call
// Finish() after the last frame, because m_member may still hold pictures. A failure or a reached
// count makes Done() true, and later calls then do nothing.
class Decoder {
  public:
    Decoder(Output output, std::string target, long count)
        : m_output(output), m_target(std::move(target)), m_count(count) {}
    ~Decoder() {
        if (m_member != nullptr) m_member->Close();
        media::ReleaseVideoDecoder(m_member);
        if (m_yuv != nullptr) std::fclose(m_yuv);
    }

    // A negative count means no limit. With --count 0 this is true from the start, so no decoder
    // is opened and no output file is made.
    bool Done() const { return m_failed || (m_count >= 0 && m_pictures >= m_count); }
    bool Failed() const { return m_failed; }
    long Pictures() const { return m_pictures; }

    // Every complete video frame, in file order.
    void Frame(const ssf::Guid& type, const std::uint8_t* data, std::int32_t length,
               std::uint32_t time_ms) {
        // The length test also matters to m_member: a call without data is how Finish() asks for
        // held pictures, so an empty unit must not get that far.
        if (Done() || length <= 0) return;
        // Start() runs for the first frame only. If it fails, m_failed makes Done() true, so it is
        // not tried again with the next frame.
        if (!m_started && !Start(type, data, length)) return;
        if (m_jpeg) {
            media::JpegPicture p;
            // A frame that does not decode is skipped, as the player skips it.
            if (m_jpeg->Decode(data, static_cast<std::size_t>(length), p)) {
                Emit({{p.plane[0], p.plane[1], p.plane[2]},
                      {p.pitch[0], p.pitch[1], p.pitch[2]},
                      p.width,
                      p.height},
                     time_ms);
            }
            return;
        }
        media::VideoDecodeCall frame;
        frame.data = data;
        frame.length = length;
        frame.time_ms = time_ms;
        // 1 means a picture came out and 2 that the frame is damaged, which is reported without
        // ending the run. Other results give no picture for this call and print nothing.
        const int r = m_member->Decode(&frame);
        if (r == 1) {
            EmitMember(frame);
        } else if (r == 2) {
            std::fprintf(stderr, "frame at %u ms does not decode\n", time_ms);
        }
    }

    // The pictures the decoder still holds for reordering.
    void Finish() {
        // Null for motion JPEG, where each frame gives its picture at once, and when no frame
        // arrived.
        if (m_member == nullptr) return;
        // Done() is asked before each picture so that --count holds here too: with --count 10 and
        // 8 pictures out so far, at most two more are taken.
        while (!Done()) {
            media::VideoDecodeCall frame;  // an empty frame asks for them
            if (m_member->Decode(&frame) != 1) break;
            EmitMember(frame);
        }
    }

  private:
    // The first frame's type settles the decoder for the whole run; the types of later frames are
    // not looked at.
    bool Start(const ssf::Guid& type, const std::uint8_t* data, std::int32_t length) {
        m_started = true;
        const ssf::CodecId codec =
            type == ssf::kGuidMpeg4Playback ? ssf::kCodecMpeg4 : ssf::VideoCodecFromGuid(type);
        if (ssf::CodecFamily(codec) == ssf::kVideoMjpeg) {
            m_jpeg = std::make_unique<media::JpegFrameDecoder>();
        } else if (ssf::CodecFamily(codec) == ssf::kVideoH264 ||
                   ssf::CodecFamily(codec) == ssf::kVideoMpeg4) {
            m_member = media::CreateVideoDecoder(codec);
            media::VideoStreamInfo info;
            // Open() gets the first frame to set itself up from, and Frame() then passes the same
            // frame to Decode(), so its picture is not lost. The info is dropped, as each picture
            // brings its own size.
            if (m_member == nullptr || m_member->Open(codec, data, length, &info) != 1) {
                return Fail("Stream is corrupted, or password is incorrect.");
            }
        } else {
            return Fail(std::string("no decoder for ") + ssf::VideoCodecName(codec) + " video");
        }
        // Opened only once a decoder has accepted the stream: "wb" empties an existing file, which
        // an unsupported recording should not cause.
        if (m_output == Output::kYuv) {
            m_yuv = std::fopen(m_target.c_str(), "wb");
            if (m_yuv == nullptr) return Fail("cannot write " + m_target);
        }
        return true;
    }

    // Returns false so that Start() can report and leave in one statement. The flag also ends
    // playback through Done() and makes the exit status 1.
    bool Fail(const std::string& text) {
        std::fprintf(stderr, "%s\n", text.c_str());
        m_failed = true;
        return false;
    }

    void EmitMember(const media::VideoDecodeCall& f) {
        Emit({{f.y, f.u, f.v}, {f.lumaPitch, f.chromaPitch, f.chromaPitch}, f.width, f.height},
             f.pictureTime_ms);
    }

    // Pictures come out in display order, each with the time of the frame that coded it.
    void Emit(const Picture& p, std::uint32_t time_ms) {
        // Counted before it is written, so the zero-based number of this picture is m_pictures -
        // 1.
        ++m_pictures;
        switch (m_output) {
            case Output::kFrameMd5: {
                AVMD5* md5 = av_md5_alloc();
                av_md5_init(md5);
                // Hashing row by row leaves out the padding between width and pitch, so the digest
                // does not depend on how the decoder lays out its memory.
                ForEachRow(p, [&](const std::uint8_t* row, int bytes) {
                    av_md5_update(md5, row, static_cast<std::size_t>(bytes));
                });
                std::uint8_t digest[16];
                av_md5_final(md5, digest);
                av_free(md5);
                std::printf("%u,", time_ms);
                for (std::uint8_t b : digest) std::printf("%02x", b);
                std::printf("\n");
                break;
            }
            case Output::kYuv:
                ForEachRow(p, [&](const std::uint8_t* row, int bytes) {
                    if (std::fwrite(row, 1, static_cast<std::size_t>(bytes), m_yuv) !=
                        static_cast<std::size_t>(bytes)) {
                        Fail("cannot write " + m_target);
                    }
                });
                break;
            case Output::kPng: {
                // The converter's buffer is kept from picture to picture and allocated again only
                // when the size changes, which can happen in the middle of a recording.
                if (m_converter.Primary() == nullptr || m_width != p.width ||
                    m_height != p.height) {
                    m_width = p.width;
                    m_height = p.height;
                    m_converter.Allocate(p.width, p.height, 0);
                }
                const std::uint8_t* rgb =
                    m_converter.I420ToRgb24(p.width, p.height, p.plane, p.pitch[0], p.pitch[1]);
                char name[64];
                // The second picture, at 40 ms, becomes frame000001_0000000040.png. The fixed
                // widths make names sort in output order, and the number keeps two pictures with
                // the same time apart.
                std::snprintf(name, sizeof name, "frame%06ld_%010u.png", m_pictures - 1, time_ms);
                const std::string path = (std::filesystem::path(m_target) / name).string();
                if (rgb == nullptr ||
                    media::WriteStillImage(path.c_str(), rgb, p.width, p.height, 95, "png") != 1) {
                    Fail("cannot write " + path);
                }
                break;
            }
            case Output::kNone:
                break;
        }
    }

    // Y rows, then U rows, then V rows, without padding (chroma of odd sizes rounds up).
    template <typename F>
    static void ForEachRow(const Picture& p, F&& row) {
        // A 5x3 picture gives 3 rows of 5 bytes, then 2 rows of 3 bytes for U and the same for V:
        // 27 bytes in all.
        for (int i = 0; i < 3; ++i) {
            const int w = i == 0 ? p.width : (p.width + 1) / 2;
            const int h = i == 0 ? p.height : (p.height + 1) / 2;
            for (int y = 0; y < h; ++y)
                row(p.plane[i] + static_cast<std::ptrdiff_t>(y) * p.pitch[i], w);
        }
    }

    Output m_output;
    std::string m_target;
    long m_count;
    long m_pictures = 0;
    bool m_started = false;
    bool m_failed = false;
    // Owned, but released through ReleaseVideoDecoder() rather than deleted, hence the plain
    // pointer and the destructor.
    media::VideoDecoder* m_member = nullptr;
    std::unique_ptr<media::JpegFrameDecoder> m_jpeg;
    std::FILE* m_yuv = nullptr;
    media::ColourConverter m_converter;
    // The picture size m_converter was last allocated for.
    int m_width = 0;
    int m_height = 0;
};

}  // namespace

int DecodeCommand(const Args& args) {
    std::string path, target;
    Output output = Output::kNone;
    long count = -1;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // Each output option is accepted only while none is chosen, so a second one falls through
        // to the usage mistake at the end, as does an option whose value is missing.
        if (a == "--framemd5" && output == Output::kNone) {
            output = Output::kFrameMd5;
        } else if (a == "--yuv" && hasValue && output == Output::kNone) {
            output = Output::kYuv;
            target = args[++i];
        } else if (a == "-o" && hasValue && output == Output::kNone) {
            output = Output::kPng;
            target = args[++i];
        } else if (a == "--count" && hasValue) {
            char* end = nullptr;
            count = std::strtol(args[++i].c_str(), &end, 10);
            if (*end != '\0' || count < 0) {
                // The index has already moved on to the value, so args[i] is the text that was
                // refused.
                return UsageMistake("--count takes a number of pictures, not '" + args[i] + "'",
                                    kUsage);
            }
        } else if (path.empty() && !a.empty() && a[0] != '-') {
            path = a;
        } else {
            return UsageMistake(ArgumentProblem(a), kUsage);
        }
    }
    if (path.empty() || output == Output::kNone) {
        return UsageMistake(path.empty() ? "no FILE given" : "no output given", kUsage);
    }
    if (output == Output::kPng) {
        std::error_code ec;
        std::filesystem::create_directories(target, ec);
        // This test decides, not the error code: a folder that already exists is fine, and one
        // that could not be made is caught here.
        if (!std::filesystem::is_directory(target)) {
            ReportFileError(target, "cannot write");
            return 1;
        }
    }

    Decoder decoder(output, target, count);
    DemuxSession session(nullptr);  // no audio sink: only the video is decoded
    session.drain = [&](DemuxSession& d) {
        // The head is popped only after Frame() has used its bytes and time. Once Done() is true
        // Frame() returns at once, and the queue is still emptied.
        while (d.video.Count() > 0) {
            std::uint8_t* p = nullptr;
            std::int32_t n = 0;
            d.video.PeekHead(p, n);
            decoder.Frame(d.demux.VideoInfo().guid, p, n, d.video.CachedTimeStamp());
            d.video.PopHead();
        }
    };
    // Stops early once enough pictures are out.
    const PlaybackOutcome outcome =
        PlayThroughSource(path, ssf::PlayFrom::kForward, &DemuxSession::Deliver, &session,
                          [&] { return decoder.Done(); });
    // A read error does not matter once Done() is true: either enough pictures are out, or the
    // decoder failed and has already said why.
    if (!outcome.opened || (outcome.readError && !decoder.Done())) {
        ReportFileError(path, outcome.error);
        return 1;
    }
    // Only after playback has ended, since an empty call tells the decoder that no more frames
    // follow.
    decoder.Finish();
    return decoder.Failed() ? 1 : 0;
}

}  // namespace tarnwell::cli
