/*
 * Builds a recording's searchable index: header facts, per-second levels, point-of-sale texts and
 * motion grids. Record sizes are read first, and from them StretchesToDecode chooses the stretches
 * worth decoding. BuildFileIndex then reads every record once more, sending the chosen video
 * through the decoder to the motion analyser. Both passes must count stretches by the same rule,
 * since the choice is looked up by number.
 */
#include "investigation/file_index.h"

#include <algorithm>

#include "investigation/activity.h"
#include "investigation/picture_decoder.h"
#include "investigation/recording_access.h"
#include "ssf/format/container_layout.h"
#include "ssf/format/recording_time.h"

namespace tarnwell::investigation {
namespace {

// Which stretches (key frame to key frame, in file order) to decode.
std::vector<bool> StretchesToDecode(const std::vector<VideoRecordSize>& video, int width,
                                    int height) {
    // Sizes round up to whole 16 x 16 blocks: 1920 x 1080 gives 120 * 68 = 8160.
    const std::uint64_t macroblocks = static_cast<std::uint64_t>((width + 15) / 16) *
                                      static_cast<std::uint64_t>((height + 15) / 16);
    std::vector<std::uint32_t> predicted;
    for (const VideoRecordSize& v : video)
        if (!v.keyFrame) predicted.push_back(v.size);
    std::vector<bool> decode;
    if (predicted.empty()) return decode;  // key frames alone: all decoded
    std::nth_element(predicted.begin(),
                     predicted.begin() + static_cast<std::ptrdiff_t>(predicted.size() / 4),
                     predicted.end());
    // A low quartile stands for the size of a predicted frame in a still scene, so busy parts of
    // the recording hardly raise it.
    const std::uint32_t quarter = predicted[predicted.size() / 4];
    // Holds the key frame's bytes summed over its parts, and the largest single predicted record
    // that follows.
    struct Stretch {
        std::uint64_t key = 0;
        std::uint32_t largest = 0;
    };
    std::vector<Stretch> stretches;
    bool haveKey = false;
    std::uint32_t keyTime = 0;
    for (const VideoRecordSize& v : video) {
        // The parts of one frame, or the two fields of one picture, share their time.
        if (v.keyFrame && (!haveKey || v.time_ms != keyTime)) {
            stretches.emplace_back();
            haveKey = true;
            keyTime = v.time_ms;
        }
        // Predicted frames ahead of the first key frame belong to no stretch.
        if (stretches.empty()) continue;
        if (v.keyFrame) {
            stretches.back().key += v.size;
        } else {
            stretches.back().largest = std::max(stretches.back().largest, v.size);
        }
    }
    for (const Stretch& s : stretches)
        decode.push_back(s.largest > StillStretchLimit(quarter, s.key, macroblocks));
    return decode;
}

}  // namespace

// The smallest of three bounds wins, so a stretch passes as still only if it is small by all of
// them. With a quartile of 100, a key frame of 20000 and 1584 macroblocks they are 464, 1250 and
// 163, so the limit is 163.
std::uint64_t StillStretchLimit(std::uint32_t quarterPredicted, std::uint64_t keyFrame,
                                std::uint64_t macroblocks) {
    return std::min<std::uint64_t>(
        {4ULL * quarterPredicted + 64, keyFrame / 16, 64 + macroblocks / 16});
}

bool BuildFileIndex(const std::filesystem::path& path, const std::optional<std::string>& password,
                    const BuildOptions& options, FileIndex& out, std::string& error) {
    out = FileIndex{};
    ssf::RecordingReader reader;
    if (!OpenRecording(path, password, reader, error)) return false;
    RecordSizes sizes;
    if (!ReadRecordSizes(path, reader.VideoStream(), sizes, error)) return false;
    const ssf::HeaderChunkParser& parser = reader.Parser();
    out.channel = ShownChannel(reader);
    out.start_s = ssf::RecordingStartSeconds(parser.FileInfo());
    out.width = parser.VideoInfo().width;
    out.height = parser.VideoInfo().height;
    out.perSecond = sizes.perSecond;
    out.quietLevel = sizes.quietLevel;
    out.readError = sizes.readError;

    const std::vector<bool> decode = StretchesToDecode(sizes.video, out.width, out.height);
    // An empty list means there are no predicted frames to judge by, not that nothing is to be
    // decoded.
    const bool decodeAll = decode.empty();
    PictureDecoder decoder(parser.VideoInfo().guid);
    // Without a usable decoder the index still gets its levels and texts; this flag tells that
    // apart from a recording without motion.
    out.motionAnalysed = decoder.Usable();
    MotionAnalyser analyser;
    MotionPicture grid;
    const PictureFn onPicture = [&](const DecodedPicture& p) {
        ++out.picturesDecoded;
        if (analyser.Feed(p.y, p.lumaPitch, p.width, p.height, p.time_ms, grid) !=
            MotionAnalyser::Verdict::kPicture)
            return;
        // Only what could take part in motion is kept: the index stays small on busy scenes.
        bool any = false;
        // Weak cells are zeroed, and a grid left with none is not stored at all.
        for (std::uint8_t& c : grid.cells) {
            if (c < kKeptValue) c = 0;
            any = any || c != 0;
        }
        if (any) out.motion.push_back(grid);
    };

    std::size_t stretch = 0;  // 1-based once the first key frame is seen
    bool decoding = false;
    bool waitForKey = true;
    bool haveKey = false;
    std::uint32_t keyTime = 0;
    // At least 1, as it divides the progress count.
    const std::size_t totalVideo = std::max<std::size_t>(1, sizes.video.size());
    ssf::RecordUnit unit;
    bool atEnd = false;
    for (;;) {
        // Checked before each record; on cancelling, `out` stays partly filled.
        if (options.cancel != nullptr && options.cancel->load()) {
            error = "cancelled";
            return false;
        }
        const int r = reader.Next(unit, atEnd);
        // A read error ends the loop but not the build: what was gathered is kept and the result
        // is still true.
        if (r < 0) out.readError = true;
        if (r <= 0) break;
        if (unit.stream == ssf::kPosStream) {
            // Texts are kept whether or not the video around them is decoded.
            out.pos.push_back({unit.time_ms, PosText(unit.payload, unit.size)});
            continue;
        }
        if (unit.stream != reader.VideoStream()) continue;
        ++out.videoFrames;
        if (options.progress && out.videoFrames % 256 == 0)
            options.progress(std::min(1.0, static_cast<double>(out.videoFrames) / totalVideo));
        // Must match the test in StretchesToDecode: a key record with the same time as the last
        // continues its stretch. If the two differed, `stretch` would pick the wrong entry.
        if (unit.keyFrame && (!haveKey || unit.time_ms != keyTime)) {
            ++stretch;
            haveKey = true;
            keyTime = unit.time_ms;
            const bool next = decodeAll || (stretch <= decode.size() && decode[stretch - 1]);
            // Only the step from a decoded stretch to a skipped one resets; adjoining decoded
            // stretches run on. The decoder goes first, so that pictures it hands over are still
            // compared with their predecessors before the analyser forgets them.
            if (decoding && !next) {
                decoder.Restart(onPicture);
                analyser.Reset();
            }
            decoding = next;
            waitForKey = false;
        }
        if (!decoding || waitForKey || !out.motionAnalysed) continue;
        if (!decoder.Decode(unit.payload, unit.size, unit.time_ms, onPicture)) {
            // The pictures after a damaged frame are compared with none from before it.
            waitForKey = true;
            analyser.Reset();
        }
    }
    // Collects what the decoder hands over at the end of the last decoded stretch, which no later
    // key frame would bring out.
    if (decoding && out.motionAnalysed) decoder.Restart(onPicture);
    if (options.progress) options.progress(1.0);
    return true;
}

}  // namespace tarnwell::investigation
