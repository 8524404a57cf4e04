#pragma once
// Opening a backup for an investigation: its header read and the player's password rule applied
// first, so that nothing of a protected recording is read, indexed or cached without its
// password.
//
// Plain functions; any thread. The reader belongs to the caller.

#include <filesystem>
#include <optional>
#include <string>

#include "ssf/source/recording_reader.h"

namespace tarnwell::investigation {

// Opens `path` into `reader` and checks `password` as the player does: a recording that asks
// for its password needs the stored one, byte for byte. False with the player's text in `error`
// ("This file requires a password." when none was given, string 112 when it does not match) or
// the reader's reason.
bool OpenRecording(const std::filesystem::path& path, const std::optional<std::string>& password,
                   ssf::RecordingReader& reader, std::string& error);

// True when the recording asks for a password (the demultiplexer's rule or a protected chunk).
bool AsksForPassword(const ssf::RecordingReader& reader);

// The channel as shown, from 1.
int ShownChannel(const ssf::RecordingReader& reader);

}  // namespace tarnwell::investigation
