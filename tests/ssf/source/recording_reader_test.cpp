// The exports' record reader: the units as written (fragmented frames joined), the end of the
// file told on its last record, every byte seen once by the read observer (the lossless export
// hashes the source from them), also when the reader was opened before the observer was set,
// and a file cut short told as a read error.

#include "ssf/source/recording_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ssf/format/bytes.h"
#include "ssf/format/container_layout.h"
#include "ssf/format/guid.h"
#include "ssfgen/ssf_writer.h"
#include "support/temp_dir.h"

namespace tarnwell::ssf {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Unit {
    std::uint8_t stream = 0;
    std::uint32_t time_ms = 0;
    bool keyFrame = false;
    Bytes payload;
    bool operator==(const Unit&) const = default;
};

Bytes Payload(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
    return b;
}

// Video (stream 0, a key frame of 3000 bytes among them), sound (1) and a POS record (2).
const std::vector<Unit> kUnits = {
    {0, 0, true, Payload(3000, 1)},   {1, 20, true, Payload(160, 2)},
    {2, 30, true, Payload(40, 3)},    {0, 66, false, Payload(700, 4)},
    {1, 80, true, Payload(160, 5)},   {0, 133, false, Payload(1200, 6)},
    {0, 200, true, Payload(2500, 7)},
};

ssfgen::FileHeaderSpec Spec(int version, std::size_t fragmentLimit) {
    ssfgen::FileHeaderSpec spec;
    spec.version = version;
    spec.start = {2025, 7, 4, 8, 30, 0};
    spec.video = ssfgen::VideoInfo{
        GuidLiteral("{18D3BCD3-3778-4323-A019-85DCA7CF6CEC}"), 0, 0, 640, 480, false};
    spec.audio =
        ssfgen::AudioInfo{GuidLiteral("{D1A5B23D-1779-4EF2-A2FC-5261CEBA8F69}"), 1, 800, 1};
    spec.fragmentLimit = fragmentLimit;
    return spec;
}

Bytes Written(const ssfgen::FileHeaderSpec& spec) {
    ssfgen::SsfWriter w(spec);
    for (const Unit& u : kUnits) w.AddUnit(u.stream, u.time_ms, u.keyFrame, u.payload);
    return w.Finish();
}

struct ReadBack {
    std::vector<Unit> units;
    std::vector<bool> atEnd;  // as told with each unit
    int last = 1;             // what Next returned last
    bool endedEarly = false;
};

ReadBack ReadAll(RecordingReader& reader) {
    ReadBack r;
    RecordUnit unit;
    bool atEnd = false;
    while ((r.last = reader.Next(unit, atEnd)) > 0) {
        r.units.push_back({unit.stream, unit.time_ms, unit.keyFrame,
                           Bytes(unit.payload, unit.payload + unit.size)});
        r.atEnd.push_back(atEnd);
    }
    r.endedEarly = reader.EndedEarly();
    return r;
}

TEST(RecordingReader, GivesTheUnitsAsWrittenAndTellsTheEndOnTheLastRecord) {
    const struct {
        const char* what;
        int version;
        std::size_t fragmentLimit;
        bool observerAfterOpen;
    } cases[] = {
        {"version 30, whole records", 30, 0, false},
        {"version 30, frames above 1000 bytes in parts", 30, 1000, false},
        {"version 15, frames above 512 bytes in parts", 15, 512, false},
        {"version 30, the observer set after Open", 30, 1000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const Bytes file = Written(Spec(c.version, c.fragmentLimit));
        const auto path = dir.Write("10000000.ssf", file);

        RecordingReader reader;
        Bytes seen;
        auto observer = [&](std::int64_t offset, const std::uint8_t* data, std::size_t n) {
            // In file order, each byte once.
            EXPECT_EQ(offset, static_cast<std::int64_t>(seen.size()));
            seen.insert(seen.end(), data, data + n);
        };
        // An opened reader handed on: its observer, set after Open, first sees what Open read.
        if (!c.observerAfterOpen) reader.SetReadObserver(observer);
        std::string error;
        ASSERT_TRUE(reader.Open(path, error)) << error;
        if (c.observerAfterOpen) reader.SetReadObserver(observer);
        EXPECT_EQ(reader.VideoStream(), 0);
        EXPECT_EQ(reader.AudioStream(), 1);
        const ReadBack r = ReadAll(reader);

        EXPECT_EQ(r.last, 0);
        EXPECT_FALSE(r.endedEarly);
        ASSERT_EQ(r.units.size(), kUnits.size());
        for (std::size_t i = 0; i < kUnits.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(r.units[i] == kUnits[i]);
            // Only the last record leaves the read at the file's end.
            EXPECT_EQ(r.atEnd[i], i + 1 == kUnits.size());
        }
        EXPECT_TRUE(seen == file) << seen.size() << " of " << file.size() << " bytes seen";
    }
}

// The header states the data length: records that stop short of it are a read error, whether
// the file ends at a record's end or inside one; what was read before stays good.
TEST(RecordingReader, AFileCutShortEndsWithAReadError) {
    const Bytes file = Written(Spec(30, 0));
    // The last record's length: the records follow the header, each led by its length.
    std::size_t pos = kFirstChunkOffset + LoadU32(file.data() + 36), lastRecord = 0;
    while (pos < file.size()) {
        lastRecord = LoadU32(&file[pos]);
        pos += lastRecord;
    }
    ASSERT_EQ(pos, file.size());
    const struct {
        const char* what;
        std::size_t cut;  // bytes dropped from the end
    } cases[] = {
        {"at the last record's start", lastRecord},
        {"inside the last record", lastRecord / 2},
        {"inside the last record's head", lastRecord - 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const auto path =
            dir.Write("10000000.ssf", Bytes(file.begin(), file.end() - static_cast<long>(c.cut)));
        RecordingReader reader;
        std::string error;
        ASSERT_TRUE(reader.Open(path, error)) << error;
        const ReadBack r = ReadAll(reader);
        EXPECT_EQ(r.last, -1);
        ASSERT_EQ(r.units.size(), kUnits.size() - 1);
        for (std::size_t i = 0; i < r.units.size(); ++i) EXPECT_TRUE(r.units[i] == kUnits[i]) << i;
    }
}

}  // namespace
}  // namespace tarnwell::ssf
