// tarnwell-cli frames FILE [--json] [--backward] [--sha256]
// Plays a backup through the real file source and demultiplexer and lists every unit routed;
// with --sha256 each with the SHA-256 of its payload, which an export's frames table lists.

#include <cstdio>
#include <string>

#include "commands.h"
#include "crc32.h"
#include "export/manifest/sha256.h"
#include "file_args.h"
#include "help_text.h"
#include "json_writer.h"
#include "source_playback.h"
#include "ssf/source/demuxer.h"
#include "ssf/source/frame_source.h"
#include "ssf/source/recording_audio_sink.h"

namespace tarnwell::cli {
namespace {

// Prints every audio frame as the demultiplexer hands it over, so that audio keeps its place
// among the video and POS units drained after each delivery. Only their number is kept.
class Listing : public ssf::RecordingAudioSink {
  public:
    Listing(bool json, bool sha256)
        : RecordingAudioSink(Keep::kCount), m_json(json), m_sha256(sha256) {}

    void Feed(std::uint8_t* block, const std::uint8_t* frame, std::int32_t length,
              std::uint32_t time) override {
        Print("audio", time, false, frame, length);
        RecordingAudioSink::Feed(block, frame, length, time);
    }

    void Drain(ssf::FrameQueue& queue, const char* stream) {
        while (queue.Count() > 0) {
            std::uint8_t* p = nullptr;
            std::int32_t n = 0;
            queue.PeekHead(p, n);
            Print(stream, queue.CachedTimeStamp(), queue.CachedKeyFrame() != 0, p, n);
            queue.PopHead();
        }
    }

  private:
    void Print(const char* stream, std::uint32_t time, bool key, const std::uint8_t* p,
               std::int32_t n) {
        const std::uint32_t crc = Crc32(p, n > 0 ? static_cast<std::size_t>(n) : 0);
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", crc);
        const std::string sha =
            m_sha256 ? manifest::Sha256::Of(p, n > 0 ? static_cast<std::size_t>(n) : 0) : "";
        if (m_json) {
            JsonWriter j;
            j.BeginObject();
            j.Key("stream");
            j.String(stream);
            j.Key("time");
            j.Number(time);
            j.Key("key");
            j.Bool(key);
            j.Key("size");
            j.Number(n);
            j.Key("crc32");
            j.String(hex);
            if (m_sha256) {
                j.Key("sha256");
                j.String(sha);
            }
            j.EndObject();
            std::printf("%s\n", j.Text().c_str());
        } else {
            std::printf("%-5s %10u ms %s %8d bytes crc32 %s%s%s\n", stream, time,
                        key ? "key" : "   ", n, hex, m_sha256 ? " sha256 " : "", sha.c_str());
        }
    }

    bool m_json;
    bool m_sha256;
};

}  // namespace

int FramesCommand(const Args& args) {
    FileArgs parsed;
    if (!ParseFileArgs(args, "usage: tarnwell-cli frames FILE [--json] [--backward] [--sha256]\n",
                       parsed, {"--backward", "--sha256"})) {
        return 2;
    }
    const std::string& path = parsed.path;
    const bool json = parsed.json;
    const bool backward = parsed.flags.count("--backward") != 0;
    Listing listing(json, parsed.flags.count("--sha256") != 0);
    DemuxSession session(&listing);
    session.drain = [&](DemuxSession& d) {
        listing.Drain(d.video, "video");
        listing.Drain(d.pos, "pos");
    };
    const PlaybackOutcome outcome = PlayThroughSource(
        path, backward ? ssf::PlayFrom::kKeyFramesBackward : ssf::PlayFrom::kForward,
        &DemuxSession::Deliver, &session);
    if (!outcome.opened || outcome.readError) {
        ReportFileError(path, outcome.error);
        return 1;
    }
    return 0;
}

}  // namespace tarnwell::cli
