#pragma once
// DebugSource: what the debug panel reads once a second — every channel's state as the playback
// sites and their video windows keep it, and the view's global time and mode. The view implements
// it over the sites' and windows' atomics and metrics.
//
// Threads: Read runs on the GUI thread; it only loads values the playback threads publish
// (atomics, or counts read under their own queue lock), so it never waits on a playback thread
// for longer than that lock. Ownership: the panel borrows the source, which outlives it.

#include <cstdint>
#include <vector>

namespace tarnwell::app {

// One channel, read at one moment; the names are the engine's.
struct DebugChannelRow {
    bool alive = false;
    bool playsFile = false;  // a file is open and playing on the channel
    bool paused = false;
    bool internalPause = false;
    int bufferCount = 0;  // frames in the site's video queue
    int waitCount = 0;    // the window's 15 ms waits spent on the current picture
    bool firstOfFile = false;
    bool endOfFile = false;
    bool noRecordedData = false;
    int fileIndex = 0;
    std::int64_t lastDrawTime_s = 0;  // wall clock of the last picture drawn
    int volume = 0;
    bool flushPending = false;
    int command = 13;  // the play command: 13 forward, 15 fast forward, 16 backward, ...
    int speed = 3;     // speed code 0..6 ("8x" .. "1/8x")
};

struct DebugState {
    bool multiChannel = true;
    std::vector<DebugChannelRow> channels;  // 16 in multi-channel mode, the single site otherwise
    std::int64_t globalTime_s = 0;          // wall clock
};

class DebugSource {
  public:
    virtual ~DebugSource() = default;
    virtual DebugState Read() const = 0;
};

}  // namespace tarnwell::app
