#pragma once
// One generated backup file: header description plus what it records (video, audio, POS text,
// records of another stream), and where its frame index goes.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ssfgen/ssf_writer.h"
#include "ssfgen/video_encoder.h"

namespace tarnwell::ssfgen {

// One per entry of the audio stream-type table (ssfgen/audio_codecs.h has their names).
enum class AudioCodec {
    kNone,
    kUlaw,
    kAlaw,
    kAlawSecond,     // the table's second A-law GUID
    kAdpcm,          // plain nibbles
    kAdpcm104,       // 104-byte blocks
    kAdpcm168,       // 168-byte blocks
    kAdpcm16Header,  // 16-byte frame header
    kG723,
    kG723Second,      // the table's second G.723 GUID
    kG723WithHeader,  // frames start with 4 bytes the audio player skips
};

enum class IndexForm {
    kNone,
    kEmbedded,
    kInx,          // entries only
    kInxWithHead,  // 10-byte head, then entries
    kIdx,
};

struct ContentSpec {
    std::optional<VideoEncoderSpec> video;  // none: a file without video
    std::uint32_t duration_ms = 2000;
    AudioCodec audio = AudioCodec::kNone;
    std::uint32_t audioFrame_ms = 40;
    std::uint32_t posEvery_ms = 0;          // 0: no POS records
    std::uint32_t otherStreamEvery_ms = 0;  // records of stream 7 that readers skip
    IndexForm index = IndexForm::kNone;
    std::uint32_t seed = 1;
};

struct GeneratedFile {
    std::filesystem::path path;
    std::vector<IndexEntry> keyFrames;
    std::uint64_t records = 0;
    std::uint64_t videoFrames = 0;  // video records: two per picture for field pairs
    std::uint64_t audioFrames = 0;
    std::uint64_t posRecords = 0;
    // Enciphered records a reader will not get back byte for byte (see PayloadEncipherer).
    std::uint64_t unrecoverableRecords = 0;
};

// Fills the codec GUIDs, picture size, audio information and stored duration of `header` from
// `content`, writes the file and its companion index, and says what was written.
GeneratedFile GenerateFile(const std::filesystem::path& path, FileHeaderSpec header,
                           const ContentSpec& content);

// The same, returning the bytes without writing anything (no companion index).
std::vector<std::uint8_t> GenerateBytes(FileHeaderSpec header, const ContentSpec& content,
                                        GeneratedFile* info = nullptr);

// The GUID a generated file names its codec by (the field-pair type for a field-pair spec).
ssf::Guid VideoGuidFor(VideoCodec codec);
ssf::Guid VideoGuidFor(const VideoEncoderSpec& spec);
ssf::Guid AudioGuidFor(AudioCodec codec);

// Synthetic sound: a tone whose pitch depends on the seed, with quiet stretches.
void SynthesizeAudio(std::uint32_t seed, std::uint32_t startSample, std::size_t count,
                     std::vector<std::int16_t>& pcm);

// The POS text recorded at a time.
std::string PosText(std::uint32_t seed, std::uint32_t time_ms);

}  // namespace tarnwell::ssfgen
