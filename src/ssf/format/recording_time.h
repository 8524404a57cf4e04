#pragma once
// Recording seconds: the one way the player turns a recorder's date and time into whole seconds
// on the shared time line (the view's global time, the sites' frame seconds, the search's time
// ranges). The recorder wrote its local clock; the seconds count that clock as if it were UTC,
// so no time zone of this machine ever shifts or folds a recording.
//
// Rules kept from the recorders' own players: a start on 1970-01-01 before 09:00 (a recorder
// whose clock was never set) counts as 09:00 of that day, minutes and seconds kept, so the
// recording still plays on a positive time line; a year below 1900 gives 0 (no usable time).
//
// Plain functions without state; any thread.

#include <cstdint>

namespace tarnwell::ssf {

struct FileInfoChunk;

// A calendar date and time of day.
struct CivilTime {
    std::int64_t year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Seconds since 1970-01-01 00:00:00 of a proleptic Gregorian date, no rules applied.
std::int64_t CivilSeconds(const CivilTime& t);
// The date and time of day of `seconds` (negative values count back from 1970).
CivilTime CivilFromSeconds(std::int64_t seconds);

// The recording seconds of a recorder's date and time, with the rules above.
std::int64_t RecordingSeconds(const CivilTime& t);
// The recording seconds of a file's start (its file information).
std::int64_t RecordingStartSeconds(const FileInfoChunk& info);

// The second of a frame `position_ms` into a recording that starts at `start_s` (a recording
// second): a real calendar carry through midnight and month ends. 0 stays 0 (no usable start).
std::int64_t FrameSeconds(std::int64_t start_s, std::uint32_t position_ms);

}  // namespace tarnwell::ssf
