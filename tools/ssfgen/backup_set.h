#pragma once
// Whole backup sets as recorders export them: date folders holding one file per channel and
// segment, named HHMMSSCC.ssf, under one of the folder layouts, with the per-folder recording
// index.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ssfgen/content.h"

namespace tarnwell::ssfgen {

enum class SetLayout {
    kArchiveData,  // <root>/ArchiveData/<date>
    kSiteData,     // <root>/<site>/DATA/<cam>/<date>
    kPlain,        // <root>/<top>/<date>
};

struct Segment {
    int channel = 0;  // counted from 0; also the file name's channel digits
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::uint32_t duration_ms = 60000;
};

struct SetSpec {
    SetLayout layout = SetLayout::kArchiveData;
    std::string site = "Site1";
    std::string cam = "Cam1";
    std::string top = "Backup";
    int year = 2026, month = 12, day = 16;
    std::vector<Segment> segments;
    VideoEncoderSpec video;  // codec, size and rate of every channel
    int audioChannel = -1;   // channel with G.711 audio and POS text; -1: none
    IndexForm index = IndexForm::kEmbedded;
    int version = 30;
    bool writeRecordingIndex = true;
    std::string titlePrefix = "CAM";
};

struct GeneratedSet {
    std::filesystem::path dateFolder;
    std::vector<GeneratedFile> files;
};

// The folder the set's date folder goes into, for a layout.
std::filesystem::path DateFolderPath(const std::filesystem::path& root, const SetSpec& spec);

// "HHMMSSCC.ssf"
std::string BackupFileName(int hour, int minute, int second, int channel);

GeneratedSet GenerateSet(const std::filesystem::path& root, const SetSpec& spec);

// The recording index of a date folder: one byte per minute of the day per channel (0 nothing,
// otherwise a kind of recording). `minutes[c]` holds 1440 bytes for channel c.
void WriteRecordingIndex(const std::filesystem::path& dateFolder,
                         const std::vector<std::vector<std::uint8_t>>& minutes);

// The demo set: one date, two hours, four channels of 704x480 H.264 at 15 fps, audio and POS
// text on channel 1, a gap on channel 3.
SetSpec DemoSetSpec();

}  // namespace tarnwell::ssfgen
