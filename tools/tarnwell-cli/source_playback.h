#pragma once
// Plays a backup through the real file source under a Qt event loop, the way a playback site
// does, for the commands that list or decode what it delivers.

#include <functional>
#include <string>

#include "ssf/file_source.h"

namespace tarnwell::cli {

struct PlaybackOutcome {
    bool opened = false;     // the file opened and its header was delivered
    bool readError = false;  // the source stopped on a read error
    std::string error;       // the source's error text when either went wrong
};

// Creates the event loop, opens `path`, delivers the header and then plays in `direction` until
// the source reports the end or the beginning, or `stop` (checked every 20 ms) says enough.
// Every delivery goes to `deliver` with `user`, on this thread.
PlaybackOutcome PlayThroughSource(const std::string& path, int direction, SourceCallback deliver,
                                  void* user, const std::function<bool()>& stop = {});

}  // namespace tarnwell::cli
