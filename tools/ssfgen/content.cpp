/*
 * Builds the bytes of one backup file from a content description and writes it with its companion
 * index. GenerateBytes completes the header, has each stream's records made in turn, and collects
 * them in a container sorted by time. Only then do they go to the writer, so the streams come out
 * interleaved although they were generated one after another. GenerateFile adds what touches the
 * disk: folders, the file itself and a separate index built from the key frames the writer
 * reported.
 */
#include "ssfgen/content.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "ssf/format/stream_types.h"
#include "ssfgen/audio_codecs.h"
#include "ssfgen/field_pair_encoder.h"
#include "ssfgen/protection.h"

namespace tarnwell::ssfgen {
namespace {

constexpr std::uint8_t kVideoStream = 0;
constexpr std::uint8_t kAudioStream = 1;
constexpr std::uint8_t kPosStream = 2;
constexpr std::uint8_t kOtherStream = 7;
constexpr std::uint32_t kAudioRate_hz = 8000;

// One record waiting to be sorted. Its time is what the file stores, which can differ from the
// time it is sorted by.
struct Unit {
    std::uint8_t stream;
    std::uint32_t time_ms;
    bool keyFrame;
    std::vector<std::uint8_t> payload;
};

}  // namespace

ssf::Guid VideoGuidFor(VideoCodec codec) {
    switch (codec) {
        case VideoCodec::kH264:
            return ssf::GuidLiteral("{7E098AAE-9E8E-4D3F-B969-08B9CAF26DA1}");
        case VideoCodec::kMpeg4:
            return ssf::GuidLiteral("{4C49AAB5-0570-4E46-9593-8702AF5C5A77}");
        case VideoCodec::kMjpeg:
            return ssf::GuidLiteral("{5326908A-0487-42DD-922A-30AA38B6C09D}");
    }
    return {};
}

ssf::Guid VideoGuidFor(const VideoEncoderSpec& spec) {
    // The field-pair flag changes the GUID only for H.264; other codecs keep their own.
    return spec.fieldPair && spec.codec == VideoCodec::kH264 ? ssf::kGuidH264FieldPair
                                                             : VideoGuidFor(spec.codec);
}

ssf::Guid AudioGuidFor(AudioCodec codec) {
    return AudioCodecGuid(codec);
}

// The wave is computed from the absolute sample number, not the position in the buffer, so
// consecutive frames join without a jump in phase.
void SynthesizeAudio(std::uint32_t seed, std::uint32_t startSample, std::size_t count,
                     std::vector<std::int16_t>& pcm) {
    pcm.resize(count);
    // Seven pitches, from 300 to 960 Hz; seed 1 gives 410 Hz.
    const double freq = 300.0 + (seed % 7) * 110.0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t n = startSample + static_cast<std::uint32_t>(i);
        // Half a second of tone, a quarter of near silence.
        const bool quiet = (n % 6000) >= 4000;
        const double amp = quiet ? 40.0 : 9000.0;
        pcm[i] = static_cast<std::int16_t>(
            std::lround(amp * std::sin(2.0 * M_PI * freq * n / kAudioRate_hz)));
    }
}

std::string PosText(std::uint32_t seed, std::uint32_t time_ms) {
    static const char* const kItems[] = {"COFFEE", "SANDWICH", "WATER", "NEWSPAPER", "FUEL"};
    char text[96];
    // Whole seconds only, so two records within the same second carry the same text. With seed 1
    // at 1000 ms the text has number 0002, item WATER and price 9.13.
    const unsigned n = time_ms / 1000;
    std::snprintf(text, sizeof text, "POS %04u %-10s %3u.%02u", n + seed % 100,
                  kItems[(n + seed) % 5], (n * 7 + seed) % 40 + 1, (n * 13) % 100);
    return text;
}

std::vector<std::uint8_t> GenerateBytes(FileHeaderSpec header, const ContentSpec& content,
                                        GeneratedFile* info) {
    if (content.video) {
        VideoInfo v;
        v.guid = VideoGuidFor(*content.video);
        v.stream = kVideoStream;
        v.width = static_cast<std::uint16_t>(content.video->width);
        v.height = static_cast<std::uint16_t>(content.video->height);
        // The video description is rebuilt from the content, and only these two settings of the
        // caller's header survive.
        if (header.video) {
            v.flags = header.video->flags;
            v.withCellMap = header.video->withCellMap;
        }
        header.video = v;
    }
    if (content.audio != AudioCodec::kNone) {
        AudioInfo a;
        a.guid = AudioGuidFor(content.audio);
        a.stream = kAudioStream;
        // The header holds a tenth of the rate, 800 for 8000 Hz.
        a.rateDiv10 = kAudioRate_hz / 10;
        a.channels = 1;
        header.audio = a;
    }
    // A duration set by the caller is kept, so the header can state another length than the
    // content has.
    if (header.duration_ms == 0) header.duration_ms = content.duration_ms;
    // Companion forms count as no index here; GenerateFile writes them beside the file.
    header.index =
        content.index == IndexForm::kEmbedded ? IndexPlacement::kEmbedded : IndexPlacement::kNone;

    // Units ordered by time; video first at equal times so a key frame opens the file.
    std::multimap<std::pair<std::uint32_t, int>, Unit> units;
    GeneratedFile result;
    if (content.video && content.video->fieldPair && content.video->height >= 480) {
        // Two records per picture, first field then second, at the picture's time.
        FieldPairEncoder encoder(*content.video);
        const int fps = content.video->fps;
        // Multiplied in 64 bits, since milliseconds times the frame rate can outgrow 32. 180000 ms
        // at 15 fps give 2700 pictures.
        const int frames =
            static_cast<int>(static_cast<std::uint64_t>(content.duration_ms) * fps / 1000);
        for (int i = 0; i < frames; ++i) {
            const auto t = static_cast<std::uint32_t>(static_cast<std::uint64_t>(i) * 1000 / fps);
            for (EncodedFrame& f : encoder.Encode(i)) {
                units.emplace(std::pair{t, 0},
                              Unit{kVideoStream, t, f.keyFrame, std::move(f.data)});
                ++result.videoFrames;
            }
        }
    } else if (content.video) {
        VideoEncoder encoder(*content.video);
        const int fps = content.video->fps;
        const int frames =
            static_cast<int>(static_cast<std::uint64_t>(content.duration_ms) * fps / 1000);
        auto timeOf = [fps](int n) {
            return static_cast<std::uint32_t>(static_cast<std::uint64_t>(n) * 1000 / fps);
        };
        // Frames are stored in coding order, the n-th at the n-th picture's place among the
        // other streams; each record carries the time of the picture it codes, so with B-frames
        // the video times are not in file order.
        std::vector<EncodedFrame> coded;
        // Counts across all calls of store, so a frame's place depends on how many were stored
        // before it, not on which picture it codes.
        int stored = 0;
        auto store = [&] {
            for (EncodedFrame& f : coded) {
                // At 15 fps, picture 3 coded as the second frame is sorted at 66 ms but carries
                // 200 ms as its time.
                units.emplace(std::pair{timeOf(stored++), 0},
                              Unit{kVideoStream, timeOf(f.index), f.keyFrame, std::move(f.data)});
                ++result.videoFrames;
            }
            coded.clear();
        };
        for (int i = 0; i < frames; ++i) {
            encoder.Submit(i, coded);
            store();
        }
        // Collects the frames the encoder still holds after the last picture; without this they
        // would be missing from the file.
        encoder.Flush(coded);
        store();
    }
    if (content.audio != AudioCodec::kNone) {
        const std::uint32_t samplesPerFrame = kAudioRate_hz * content.audioFrame_ms / 1000;
        std::vector<std::int16_t> pcm;
        // One encoder serves the whole file because it carries incomplete blocks over to the next
        // frame.
        AudioFrameEncoder encoder(content.audio);
        // Every step synthesizes a full frame, so the sound can run past the duration: 100 ms in
        // 40 ms frames gives three frames, 120 ms of samples.
        for (std::uint32_t t = 0; t < content.duration_ms; t += content.audioFrame_ms) {
            SynthesizeAudio(content.seed, t * (kAudioRate_hz / 1000), samplesPerFrame, pcm);
            std::vector<std::uint8_t> frame = encoder.Encode(pcm);
            // The samples are not lost: they leave with a later frame, which is recorded at the
            // time of the step that completed the block.
            if (frame.empty()) continue;  // not yet a whole block
            units.emplace(std::pair{t, 1}, Unit{kAudioStream, t, false, std::move(frame)});
            ++result.audioFrames;
        }
    }
    if (content.posEvery_ms != 0) {
        // Starting half an interval in keeps the text off the file's first moment: every 2000 ms
        // means 1000, 3000, 5000 and so on.
        for (std::uint32_t t = content.posEvery_ms / 2; t < content.duration_ms;
             t += content.posEvery_ms) {
            const std::string text = PosText(content.seed, t);
            units.emplace(
                std::pair{t, 2},
                Unit{kPosStream, t, false, std::vector<std::uint8_t>(text.begin(), text.end())});
            ++result.posRecords;
        }
    }
    if (content.otherStreamEvery_ms != 0) {
        for (std::uint32_t t = content.otherStreamEvery_ms / 3; t < content.duration_ms;
             t += content.otherStreamEvery_ms) {
            units.emplace(std::pair{t, 3},
                          Unit{kOtherStream, t, false, std::vector<std::uint8_t>(24, 0x5A)});
        }
    }

    SsfWriter writer(header);
    PayloadEncipherer encipherer(header);
    // Attached before the first unit is added, and only when the header asks for encryption.
    if (header.encryptionMode != 0) encipherer.Attach(writer);
    // Walks the container in key order, which becomes the order of the records in the file.
    for (auto& [key, unit] : units) {
        writer.AddUnit(unit.stream, unit.time_ms, unit.keyFrame, unit.payload);
    }
    std::vector<std::uint8_t> bytes = writer.Finish();
    result.keyFrames = writer.KeyFrames();
    result.records = writer.RecordCount();
    result.unrecoverableRecords = encipherer.Unrecoverable();
    if (info != nullptr) *info = result;
    return bytes;
}

GeneratedFile GenerateFile(const std::filesystem::path& path, FileHeaderSpec header,
                           const ContentSpec& content) {
    GeneratedFile result;
    const std::vector<std::uint8_t> bytes = GenerateBytes(std::move(header), content, &result);
    // Set after the call, because GenerateBytes overwrites the whole result, path included.
    result.path = path;
    // A bare file name has no parent, so there is no folder to create.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path, bytes);
    // The companion index can be written only now, as its entries are the key frames found while
    // generating the bytes.
    switch (content.index) {
        case IndexForm::kInx:
            WriteInx(CompanionPath(path, "inx"), result.keyFrames, false);
            break;
        case IndexForm::kInxWithHead:
            WriteInx(CompanionPath(path, "inx"), result.keyFrames, true);
            break;
        case IndexForm::kIdx:
            WriteIdx(CompanionPath(path, "idx"), result.keyFrames);
            break;
        case IndexForm::kNone:
        // An embedded index is already part of the bytes written above.
        case IndexForm::kEmbedded:
            break;
    }
    return result;
}

}  // namespace tarnwell::ssfgen
