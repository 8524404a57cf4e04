/*
 * Lays out a backup set on disk: it picks the date folder, generates one file per segment and
 * marks the minutes each segment covers. GenerateSet drives the rest, turning every segment into a
 * header and a content description for GenerateFile. The minute maps fill up alongside and are
 * written last, as one index for the whole folder. Channels count from 0 in the code and in file
 * names, but from 1 in titles and index names.
 */
#include "ssfgen/backup_set.h"

#include <cstdio>

#include "ssf/format/bytes.h"

namespace tarnwell::ssfgen {
namespace {

constexpr int kMinutesPerDay = 1440;
constexpr std::size_t kChannelBlockSize = 240;
constexpr std::uint8_t kNormalRecording = 1;

std::string DateText(const SetSpec& spec) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d%02d%02d", spec.year, spec.month, spec.day);
    return text;
}

}  // namespace

std::filesystem::path DateFolderPath(const std::filesystem::path& root, const SetSpec& spec) {
    switch (spec.layout) {
        case SetLayout::kArchiveData:
            return root / "ArchiveData" / DateText(spec);
        case SetLayout::kSiteData:
            return root / spec.site / "DATA" / spec.cam / DateText(spec);
        case SetLayout::kPlain:
            return root / spec.top / DateText(spec);
    }
    // Reached only by a value outside the enum; the files then go straight into the root.
    return root;
}

std::string BackupFileName(int hour, int minute, int second, int channel) {
    char name[32];
    // Channel 2 at 10:00:00 gives 10000002.ssf.
    std::snprintf(name, sizeof name, "%02d%02d%02d%02d.ssf", hour, minute, second, channel);
    return name;
}

void WriteRecordingIndex(const std::filesystem::path& dateFolder,
                         const std::vector<std::vector<std::uint8_t>>& minutes) {
    // Named by the folder's own number: 20261216/20261216.rdx.
    const std::string name = dateFolder.filename().string();
    // Reads the leading digits and stops at the first other character. Leading zeros vanish, and a
    // folder name that starts with no digit gives 0.rdx.
    unsigned long number = 0;
    for (char ch : name) {
        if (ch < '0' || ch > '9') break;
        number = number * 10 + static_cast<unsigned long>(ch - '0');
    }
    const std::size_t n = minutes.size();
    // An 8-byte head, then the name blocks of all channels, then all their minute maps. Four
    // channels take 8 + 4 * (240 + 1440) = 6728 bytes.
    std::vector<std::uint8_t> out(8 + n * (kChannelBlockSize + kMinutesPerDay), 0);
    ssf::StoreU32(out.data(), 1);
    // The stored size leaves out the head: 6720 for four channels.
    ssf::StoreU32(out.data() + 4,
                  static_cast<std::uint32_t>(n * (kChannelBlockSize + kMinutesPerDay)));
    for (std::size_t c = 0; c < n; ++c) {
        std::uint8_t* block = out.data() + 8 + c * kChannelBlockSize;
        std::snprintf(reinterpret_cast<char*>(block), kChannelBlockSize, "CH%02zu", c + 1);
        std::uint8_t* map = out.data() + 8 + n * kChannelBlockSize + c * kMinutesPerDay;
        // A map shorter than a day leaves its remaining minutes at 0, and entries beyond 1440 are
        // ignored.
        for (std::size_t m = 0; m < kMinutesPerDay && m < minutes[c].size(); ++m) {
            map[m] = minutes[c][m];
        }
    }
    WriteFileBytes(dateFolder / (std::to_string(number) + ".rdx"), out);
}

GeneratedSet GenerateSet(const std::filesystem::path& root, const SetSpec& spec) {
    GeneratedSet set;
    set.dateFolder = DateFolderPath(root, spec);
    std::filesystem::create_directories(set.dateFolder);
    int channels = 0;
    // Sized by the highest channel used, so a lower channel without segments still gets a block
    // and an empty map.
    for (const Segment& s : spec.segments) channels = std::max(channels, s.channel + 1);
    std::vector<std::vector<std::uint8_t>> minutes(static_cast<std::size_t>(channels),
                                                   std::vector<std::uint8_t>(kMinutesPerDay, 0));
    for (const Segment& s : spec.segments) {
        FileHeaderSpec header;
        header.version = spec.version;
        header.start = {spec.year, spec.month, spec.day, s.hour, s.minute, s.second};
        header.channel = static_cast<std::uint8_t>(s.channel);
        header.title = spec.titlePrefix + std::to_string(s.channel + 1);
        ContentSpec content;
        content.video = spec.video;
        // Each channel and hour gets its own picture seed: channel 2 at hour 11 adds 2011 to the
        // set's seed. Segments of one channel within the same hour share it.
        content.video->seed =
            spec.video.seed + static_cast<std::uint32_t>(s.channel * 1000 + s.hour);
        content.duration_ms = s.duration_ms;
        content.index = spec.index;
        content.seed = static_cast<std::uint32_t>(s.channel + 1);
        if (s.channel == spec.audioChannel) {
            content.audio = AudioCodec::kUlaw;
            content.posEvery_ms = 2000;
        }
        const auto path = set.dateFolder / BackupFileName(s.hour, s.minute, s.second, s.channel);
        set.files.push_back(GenerateFile(path, header, content));

        const int first = s.hour * 60 + s.minute;
        // The last millisecond decides the final minute, so a segment that ends exactly on a
        // minute does not mark the next. From 10:00:00, 180000 ms give 179999 / 60000 = 2, marking
        // minutes 600 to 602.
        const int last = first + static_cast<int>((s.second * 1000 + s.duration_ms - 1) / 60000);
        // Minutes past midnight are cut off, as the map covers only the day the segment starts on.
        for (int m = first; m <= last && m < kMinutesPerDay; ++m) {
            minutes[static_cast<std::size_t>(s.channel)][static_cast<std::size_t>(m)] =
                kNormalRecording;
        }
    }
    if (spec.writeRecordingIndex) WriteRecordingIndex(set.dateFolder, minutes);
    return set;
}

SetSpec DemoSetSpec() {
    SetSpec spec;
    spec.layout = SetLayout::kArchiveData;
    spec.video = {VideoCodec::kH264, 704, 480, 15, 30, 7};
    spec.audioChannel = 0;
    constexpr std::uint32_t kThreeMinutes_ms = 180000;
    for (int hour : {10, 11}) {
        for (int ch = 0; ch < 4; ++ch) {
            if (ch == 2 && hour == 11) {
                // A recorder that stopped for a minute: two segments with a gap between them.
                spec.segments.push_back({ch, hour, 0, 0, 60000});
                // The index marks minutes 660 and 662 for this channel and leaves 661 at 0.
                spec.segments.push_back({ch, hour, 2, 0, 60000});
            } else {
                spec.segments.push_back({ch, hour, 0, 0, kThreeMinutes_ms});
            }
        }
    }
    return spec;
}

}  // namespace tarnwell::ssfgen
