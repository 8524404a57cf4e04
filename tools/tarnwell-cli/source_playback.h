#pragma once
// Plays a backup through the real file source under a Qt event loop, the way a playback site
// does, for the commands that list or decode what it delivers.

#include <functional>
#include <string>

#include "ssf/source/demuxer.h"
#include "ssf/source/frame_source.h"

namespace tarnwell::cli {

struct PlaybackOutcome {
    bool opened = false;     // the file opened and its header was delivered
    bool readError = false;  // the source stopped on a read error
    std::string error;       // the source's error text when either went wrong
};

// Creates the event loop, opens `path`, delivers the header and then plays in `direction` as fast
// as the file can be read, until the source reports the end or the beginning, or `stop` (checked
// before every tick) says enough.
// Every delivery goes to `deliver` with `user`, on this thread.
PlaybackOutcome PlayThroughSource(const std::string& path, ssf::PlayFrom direction,
                                  ssf::SourceCallback deliver, void* user,
                                  const std::function<bool()>& stop = {});

// A demultiplexer with its video and POS queues, fed by the file source. After every delivery
// `drain` takes what it queued; the queues are emptied afterwards either way. `audio` belongs to
// the caller and outlives the session; null drops the audio records.
struct DemuxSession {
    explicit DemuxSession(ssf::AudioSink* audio) {
        demux.Init(&video, &pos, audio, nullptr, nullptr, nullptr);
    }

    // The file source's callback, with the session as `user`.
    static int Deliver(std::uint8_t* bytes, std::int32_t length, int code, void* user);

    ssf::Demuxer demux;
    ssf::FrameQueue video;
    ssf::FrameQueue pos;
    std::function<void(DemuxSession&)> drain;
};

}  // namespace tarnwell::cli
