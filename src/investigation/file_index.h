#pragma once
// The investigation index of one backup file: per second the bytes of video recorded, the motion
// grid of every analysed picture, and the POS lines with their times. Built in one read of the
// records after a walk over their heads.
//
// What is decoded (the frame-size rule): the heads give every video record's size. A stretch
// from one key frame to the next is decoded, every picture of it, when its largest predicted
// frame is larger than the least of: 4 x the 25th percentile of the file's predicted frames + 64
// bytes; a 16th of the stretch's key frame; 64 bytes + half a bit per 16 x 16 macroblock of the
// picture. A still scene codes tiny predicted frames (a few bytes: every macroblock skipped) and
// its stretches are skipped; an object of 2 % of the picture moving costs some bytes for each of
// its macroblocks, well above the last bound, so a file busy throughout (whose percentile is
// itself busy) is still decoded; a stream whose predicted frames are never tiny (noise coded as
// it comes) is decoded whole. A stream of key frames alone (motion JPEG) is decoded whole. The
// stretch after a skipped one starts its analysis afresh, so motion that begins on its key frame
// is seen one picture later.
//
// Threads: BuildFileIndex runs on the caller's thread (a worker); several may run at once on
// different files. `cancel` may be set from any thread. Ownership: the index is a plain value.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "investigation/motion_grid.h"
#include "investigation/pos_lines.h"

namespace tarnwell::investigation {

// Cell values below this are not kept in the index.
constexpr std::uint8_t kKeptValue = kMovingValue / 2;

struct FileIndex {
    int channel = 0;           // as shown, from 1
    std::int64_t start_s = 0;  // the recording second of the file's start
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::vector<std::uint64_t> perSecond;  // activity (activity.h)
    std::uint64_t quietLevel = 0;
    std::vector<PosLine> pos;
    // Analysed pictures in which some cell reached kKeptValue, cells below it cleared; the
    // others had no motion.
    std::vector<MotionPicture> motion;
    std::uint32_t picturesDecoded = 0;
    std::uint32_t videoFrames = 0;
    bool motionAnalysed = false;  // false when the stream's codec cannot be analysed
    bool readError = false;       // the records stopped on a damaged one
};

struct BuildOptions {
    const std::atomic<bool>* cancel = nullptr;
    // Called now and then with the share of the file's records read, 0..1.
    std::function<void(double)> progress;
};

// The largest predicted frame a skipped stretch may hold: for the 25th percentile of the file's
// predicted frame sizes, the stretch's key frame size and the picture's macroblocks.
std::uint64_t StillStretchLimit(std::uint32_t quarterPredicted, std::uint64_t keyFrame,
                                std::uint64_t macroblocks);

// False with the reason (the player's password texts among them), or "cancelled".
bool BuildFileIndex(const std::filesystem::path& path, const std::optional<std::string>& password,
                    const BuildOptions& options, FileIndex& out, std::string& error);

}  // namespace tarnwell::investigation
