// tarnwell-cli audio FILE -o OUT.wav
// Plays a backup through the real file source and demultiplexer and decodes its audio frames as
// the audio player does (the 4-byte frame header of the {4096D92A-...} stream skipped, a second
// of PCM as the decoder's capacity), writing the sound as a mono 16-bit WAV at the stream's rate.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "commands.h"
#include "help_text.h"
#include "media/audio/audio_decoder.h"
#include "source_playback.h"
#include "ssf/source/demuxer.h"
#include "ssf/source/frame_source.h"
#include "ssf/source/recording_audio_sink.h"

namespace tarnwell::cli {
namespace {

// Turns the audio of one backup into a WAV file. AudioCommand plays the file through a
// DemuxSession that hands stream openings and frames to a PcmCollector; Open picks the decoder and
// sizes its buffer, and Feed decodes each frame and appends the PCM to one growing vector.
// WriteWav runs only after playback has ended without an error and a decoder was found, so the
// sound is held in memory until then.
constexpr const char* kUsage = "usage: tarnwell-cli audio FILE -o OUT.wav\n";
constexpr std::uint32_t kWorkBufferBytes = 44100;  // the player's PCM work buffer

// Decodes every frame as it is handed over, with the decoder of the stream opened at the time,
// as the audio player does; the recording keeps the format and the frame count.
class PcmCollector : public ssf::RecordingAudioSink {
  public:
    PcmCollector() : RecordingAudioSink(Keep::kCount) {}

    // Returns 0 for a refused stream, before the base class hears of it. The rate test looks at
    // the low 16 bits only, so 65536 is refused like 0. A stream without a usable decoder is still
    // accepted and its frames counted, which lets AudioCommand tell "no stream" from "no decoder".
    int Open(const ssf::Guid& g, std::uint32_t rate, std::uint32_t channels) override {
        if ((rate & 0xFFFF) == 0 || channels == 0) return 0;
        RecordingAudioSink::Open(g, rate, channels);
        m_skip = media::AudioFrameHeaderBytes(g);
        const ssf::CodecId codec = media::AudioCodecForStream(g);
        m_decoder.reset(media::CreateAudioDecoder(codec));
        if (m_decoder && m_decoder->Open(codec, {codec, media::kAudioDecode}) != 1)
            m_decoder.reset();
        // One second of 16-bit samples: 8000 Hz mono gives 16000 bytes, so the buffer stays at
        // 44100, while 48000 Hz mono gives 96000 and the buffer grows to that.
        m_capacity = rate * channels * 2;
        m_pcm.assign(std::max(kWorkBufferBytes, m_capacity), 0);
        return 1;
    }
    void Feed(std::uint8_t* block, const std::uint8_t* frame, std::int32_t length,
              std::uint32_t time_ms) override {
        // The length must exceed the header, or the unsigned subtraction in Decode would wrap;
        // with a 4-byte header, a frame of 5 bytes leaves 1 to decode.
        if (m_decoder && frame != nullptr && length > static_cast<std::int32_t>(m_skip)) {
            Decode(frame, length);
        }
        RecordingAudioSink::Feed(block, frame, length, time_ms);
    }

    bool Opened() const { return Opens() != 0; }
    bool Decodable() const { return m_decoder != nullptr; }
    const std::vector<std::uint8_t>& Samples() const { return m_samples; }

  private:
    void Decode(const std::uint8_t* frame, std::int32_t length) {
        media::AudioDecodeCall f;
        f.input = frame + m_skip;
        f.inputLength = static_cast<std::uint32_t>(length) - static_cast<std::uint32_t>(m_skip);
        f.output = m_pcm.data();
        // Holds the room on the way in and the bytes produced on the way out, so it is set again
        // for every frame.
        f.outputLength = m_capacity;
        if (m_decoder->Decode(f) == 1) {
            m_samples.insert(m_samples.end(), m_pcm.begin(), m_pcm.begin() + f.outputLength);
        }
    }

    std::size_t m_skip = 0;
    std::uint32_t m_capacity = 0;
    media::AudioDecoderPtr m_decoder;
    std::vector<std::uint8_t> m_pcm;
    std::vector<std::uint8_t> m_samples;  // 16-bit little-endian
};

// Writes the low byte first whatever the host's byte order, as WAV requires: 0x1234 becomes 34 12.
void Put16(std::ofstream& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void Put32(std::ofstream& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    out.write(b, 4);
}

bool WriteWav(const std::string& path, std::uint32_t rate, const std::vector<std::uint8_t>& pcm) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    const auto bytes = static_cast<std::uint32_t>(pcm.size());
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 44 header bytes less 8 is 36, so 16000 bytes of
    // sound give 16036.
    Put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, rate);
    Put32(out, rate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, bytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(bytes));
    return static_cast<bool>(out);
}

}  // namespace

int AudioCommand(const Args& args) {
    std::string path;
    std::string output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A trailing -o without a value fails this test and ends as a usage mistake, as does a
        // second FILE.
        if (args[i] == "-o" && i + 1 < args.size()) {
            output = args[++i];
        } else if (path.empty() && !args[i].empty() && args[i][0] != '-') {
            path = args[i];
        } else {
            return UsageMistake(ArgumentProblem(args[i]), kUsage);
        }
    }
    if (path.empty() || output.empty()) {
        return UsageMistake(path.empty() ? "no FILE given" : "no -o OUT.wav given", kUsage);
    }
    // The session is given a pointer to the collector, so the collector is declared first and
    // outlives it.
    PcmCollector collector;
    DemuxSession session(&collector);
    const PlaybackOutcome outcome =
        PlayThroughSource(path, ssf::PlayFrom::kForward, &DemuxSession::Deliver, &session);
    if (!outcome.opened || outcome.readError) {
        ReportFileError(path, outcome.error);
        return 1;
    }
    if (!collector.Opened()) {
        ReportFileError(path, "no playable audio stream");
        return 1;
    }
    if (!collector.Decodable()) {
        ReportFileError(path, "the audio stream's format has no decoder");
        return 1;
    }
    // The output is opened, and an existing file emptied, only here; the failures above leave it
    // untouched.
    if (!WriteWav(output, collector.Rate_hz(), collector.Samples())) {
        ReportFileError(output, "cannot write");
        return 1;
    }
    std::printf("%s: %llu audio frames, %zu samples at %u Hz\n", output.c_str(),
                static_cast<unsigned long long>(collector.FrameCount()),
                collector.Samples().size() / 2, collector.Rate_hz());
    return 0;
}

}  // namespace tarnwell::cli
