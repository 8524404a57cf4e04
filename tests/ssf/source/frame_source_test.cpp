/*
 * Builds small recordings in memory with SsfWriter, saves them to a temporary directory and checks
 * what a FileFrameSource makes of them. Harness opens and starts the source, collects delivered
 * buffers through a callback and events through a handler, and ticks by hand so that results don't
 * depend on timing. Expected values come from the written bytes themselves, which RecordsOf and
 * TimeOf parse without the source. The tests cover play in each direction, seeking, fragmented and
 * cut files, live files, end times and error texts.
 */
#include "ssf/source/frame_source.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <fstream>

#include "ssf/format/bytes.h"
#include "ssf/format/container_layout.h"
#include "ssfgen/ssf_writer.h"
#include "support/temp_dir.h"

namespace tarnwell::ssf {
namespace {

using ssfgen::FileHeaderSpec;
using ssfgen::SsfWriter;
using test::TempDir;

// One delivered buffer, copied, with the delivery code that came with it.
struct Unit {
    int code;
    std::vector<std::uint8_t> bytes;
};

// A source whose events are collected.
class Harness {
  public:
    // The handler captures this, so a Harness has to stay at the address where it was built.
    Harness() {
        source.SetEventHandler([this](SourceEvent e) { messages.push_back(e); });
    }

    // Static, so that it can be passed as a plain function; the Harness comes back through the
    // user pointer given to Start.
    static int Callback(std::uint8_t* bytes, std::int32_t length, int code, void* user) {
        auto* self = static_cast<Harness*>(user);
        self->units.push_back({code, std::vector<std::uint8_t>(bytes, bytes + length)});
        // The receiver owns record buffers and frees them with delete[], which is why the bytes
        // are copied first. Buffers with other codes, such as the header, are not freed here.
        if (code == kDeliverRecord) delete[] bytes;
        return 1;
    }

    bool OpenAndStart(const std::filesystem::path& p) {
        if (!source.Open(p)) return false;
        return source.Start(&Callback, this);
    }
    // Ticks by hand (the source's own timer is stopped so nothing runs in between) until a
    // notice is posted and delivered.
    void RunUntilNotice(int maxTicks = 100000) {
        // The qualified name picks the Stop of the timer base, not one the source may declare
        // itself.
        source.EventLoopTimer::Stop();
        // Returns without ticking if a notice is already there. The limit keeps a source that
        // never reports from hanging the test; the checks on messages then fail instead.
        for (int i = 0; i < maxTicks && messages.empty(); ++i) {
            source.OnTimer();
            QCoreApplication::processEvents();
        }
    }
    // Keeps ticking past the end, so that a repeated notice or a late record would show up in the
    // checks.
    void MoreTicks(int n) {
        for (int i = 0; i < n; ++i) {
            source.OnTimer();
            QCoreApplication::processEvents();
        }
    }
    std::vector<Unit> Records() const {
        std::vector<Unit> out;
        for (const Unit& u : units) {
            if (u.code == kDeliverRecord) out.push_back(u);
        }
        return out;
    }

    FileFrameSource source;
    std::vector<SourceEvent> messages;
    std::vector<Unit> units;
};

// Tests that need other conditions change the result: no index, a set duration or a fragment
// limit.
FileHeaderSpec Spec(int version = 30) {
    FileHeaderSpec spec;
    spec.version = version;
    spec.video = ssfgen::VideoInfo{};
    spec.audio = ssfgen::AudioInfo{};
    spec.index = ssfgen::IndexPlacement::kEmbedded;
    return spec;
}

// Key frames every `keyEvery_ms`, with a P-frame and an audio block between them.
std::vector<std::uint8_t> KeyFrameFile(FileHeaderSpec spec, int keys, std::uint32_t keyEvery_ms,
                                       std::size_t keySize = 20) {
    SsfWriter w(spec);
    // Each pass adds three records, at t, t + 10 and t + 40. With 5 keys 1000 ms apart that makes
    // 15 records, the last at 4 * 1000 + 40 = 4040 ms. The payloads carry i, so records of
    // different passes differ in content as well as time.
    for (int i = 0; i < keys; ++i) {
        const std::uint32_t t = static_cast<std::uint32_t>(i) * keyEvery_ms;
        w.AddUnit(0, t, true, std::vector<std::uint8_t>(keySize, static_cast<std::uint8_t>(i)));
        w.AddUnit(1, t + 10, false, {0xA0, static_cast<std::uint8_t>(i)});
        w.AddUnit(0, t + 40, false, {0xB0, static_cast<std::uint8_t>(i)});
    }
    return w.Finish();
}

// Splits a well-formed file into its records, each with its own header bytes still in front.
std::vector<std::vector<std::uint8_t>> RecordsOf(const std::vector<std::uint8_t>& file,
                                                 int version) {
    std::vector<std::vector<std::uint8_t>> out;
    // The length at byte 36, added to the fixed offset, gives the start of the first record.
    std::size_t pos = ssf::kFirstChunkOffset + LoadU32(file.data() + 36);
    // The four bytes just before the first record hold the total length of the record data, so the
    // walk stops before anything stored behind it.
    const std::size_t end = pos + LoadU32(file.data() + pos - 4);
    while (pos < end) {
        // A record begins with its full size, these bytes included: 16 bits wide before version
        // 30, 32 bits from then on. A size of zero would keep the loop in place.
        const std::size_t n = version < 30 ? LoadU16(&file[pos]) : LoadU32(&file[pos]);
        out.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(pos),
                         file.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    }
    return out;
}

// The time follows the size field and one flags byte, so it sits at 2 + 1 = 3 or 4 + 1 = 5.
std::uint32_t TimeOf(const std::vector<std::uint8_t>& record, int version) {
    return version < 30 ? LoadU32(record.data() + 3) : LoadU32(record.data() + 5);
}

TEST(FileSource, ForwardPlayDeliversTheHeaderThenEveryRecordThenTheEndOnce) {
    TempDir dir;
    const auto bytes = KeyFrameFile(Spec(), 5, 1000);
    const auto p = dir.Write("f.ssf", bytes);
    Harness h;
    ASSERT_TRUE(h.OpenAndStart(p));
    // Start alone delivers the header; no record may arrive before Play.
    ASSERT_EQ(h.units.size(), 1u);
    EXPECT_EQ(h.units[0].code, kDeliverHeader);
    // The header unit is everything in front of the first record, the same sum RecordsOf starts
    // from.
    EXPECT_EQ(h.units[0].bytes.size(), ssf::kFirstChunkOffset + LoadU32(bytes.data() + 36));
    EXPECT_TRUE(h.source.Play(PlayFrom::kForward));
    EXPECT_EQ(h.source.Mode(), ReadMode::kForward);
    h.RunUntilNotice();
    h.MoreTicks(5);
    std::vector<std::vector<std::uint8_t>> got;
    for (const Unit& u : h.Records()) got.push_back(u.bytes);
    EXPECT_EQ(got, RecordsOf(bytes, 30));
    ASSERT_EQ(h.messages.size(), 1u);
    EXPECT_EQ(h.messages[0], SourceEvent::kEndForward);
    EXPECT_EQ(h.source.EndTime(), 4040u);  // no stored duration: the last record's time
    // A pause after the end changes nothing.
    EXPECT_FALSE(h.source.SetFlowPaused(false));
}

TEST(FileSource, BackwardPlayGoesFromTheLastKeyFrameToTheFirstAndSaysSoOnce) {
    // One version on each side of 30, where the width of the size field changes.
    for (int version : {15, 30}) {
        SCOPED_TRACE(version);
        TempDir dir;
        const auto p = dir.Write("b.ssf", KeyFrameFile(Spec(version), 7, 1000));
        Harness h;
        ASSERT_TRUE(h.OpenAndStart(p));
        EXPECT_TRUE(h.source.Play(PlayFrom::kKeyFramesBackward));
        h.RunUntilNotice();
        h.MoreTicks(10);
        const auto records = h.Records();
        // Only the first seven records are pinned, running from 6000 ms down to 0; the check
        // leaves room for more after them.
        ASSERT_GE(records.size(), 7u);
        for (std::size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(TimeOf(records[i].bytes, version), (6 - i) * 1000) << i;
        }
        std::size_t notices = 0;
        for (const auto& m : h.messages) {
            EXPECT_EQ(m, SourceEvent::kEndBackward);
            ++notices;
        }
        EXPECT_EQ(notices, 1u);
    }
}

TEST(FileSource, SeekLandsOnTheNearerKeyFrameWithOrWithoutAnIndex) {
    TempDir dir;
    const auto bytes = KeyFrameFile(Spec(), 3, 3000);
    const auto records = RecordsOf(bytes, 30);
    // These offsets come from the indexed file but are checked against both, so the records must
    // begin at the same place with and without an index.
    const std::size_t first = ssf::kFirstChunkOffset + LoadU32(bytes.data() + 36);
    // Offsets of the key frames at 0, 3000 and 6000 ms (every third record).
    std::vector<std::int64_t> keyOffsets;
    std::size_t pos = first;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i % 3 == 0) keyOffsets.push_back(static_cast<std::int64_t>(pos));
        pos += records[i].size();
    }
    struct Case {
        std::uint32_t time;
        int key;
    };
    // Key frames lie at 0, 3000 and 6000 ms, so the midpoints are 1500 and 4500. A time exactly on
    // a midpoint stays with the earlier key frame: 1500 goes to 0, 1600 to 3000.
    const Case cases[] = {{1400, 0}, {1500, 0}, {1600, 1}, {3000, 1}, {4600, 2}};
    for (bool withIndex : {true, false}) {
        FileHeaderSpec spec = Spec();
        spec.index = withIndex ? ssfgen::IndexPlacement::kEmbedded : ssfgen::IndexPlacement::kNone;
        const auto p = dir.Write(withIndex ? "s1.ssf" : "s2.ssf", KeyFrameFile(spec, 3, 3000));
        if (!withIndex) std::filesystem::create_directory(dir / "s2.inx");  // present, unreadable
        Harness h;
        ASSERT_TRUE(h.OpenAndStart(p));
        EXPECT_EQ(h.source.Index().Empty(), !withIndex);
        for (const Case& c : cases) {
            // All cases share one source, so each seek also starts from the position the one
            // before it left.
            h.source.Seek(c.time);
            EXPECT_TRUE(h.source.IsPaused());
            EXPECT_EQ(h.source.Position(), keyOffsets[static_cast<std::size_t>(c.key)])
                << (withIndex ? "index " : "scan ") << c.time;
        }
        // Past the last key frame: the index gives the last one; a scan that runs off the end
        // starts again from the first record.
        h.source.Seek(9000);
        EXPECT_EQ(h.source.Position(),
                  withIndex ? keyOffsets[2] : static_cast<std::int64_t>(first));
    }
}

// A seek leaves the source paused; the resume that follows reads its first records at once, not
// a tick later, so the first picture after a seek is not held up by the tick.
TEST(FileSource, TheResumeAfterASeekReadsAtOnce) {
    TempDir dir;
    const auto bytes = KeyFrameFile(Spec(), 3, 3000);
    const auto p = dir.Write("r.ssf", bytes);
    Harness h;
    ASSERT_TRUE(h.OpenAndStart(p));
    ASSERT_TRUE(h.source.Play(PlayFrom::kForward));
    h.source.Seek(3000);
    ASSERT_TRUE(h.source.IsPaused());
    // Drops the header and whatever the forward play delivered, leaving only what the resume
    // reads.
    h.units.clear();
    ASSERT_TRUE(h.source.Play(PlayFrom::kCurrent));
    h.source.EventLoopTimer::Stop();  // nothing more than what the resume itself read
    const std::vector<Unit> read = h.Records();
    // Six records remain from 3000 ms on, so this count can be met only while the default per tick
    // is no more than six.
    ASSERT_EQ(read.size(), static_cast<std::size_t>(FileFrameSource::kDefaultUnitsPerTick));
    EXPECT_EQ(TimeOf(read.front().bytes, 30), 3000u);
    EXPECT_FALSE(h.source.IsPaused());
}

TEST(FileSource, CutShortLastRecordIsAReadError) {
    TempDir dir;
    FileHeaderSpec spec = Spec();
    // With no index in the file, the byte removed below comes off the last record. Five of the six
    // records stay whole and must still be delivered.
    spec.index = ssfgen::IndexPlacement::kNone;
    auto bytes = KeyFrameFile(spec, 2, 1000);
    bytes.resize(bytes.size() - 1);
    const auto p = dir.Write("cut.ssf", bytes);
    Harness h;
    ASSERT_TRUE(h.OpenAndStart(p));
    h.source.Play(PlayFrom::kForward);
    h.RunUntilNotice();
    ASSERT_EQ(h.messages.size(), 1u);
    EXPECT_EQ(h.messages[0], SourceEvent::kReadError);
    EXPECT_EQ(h.source.ErrorText(), "File Reading Error 2");
    EXPECT_EQ(h.Records().size(), 5u);
}

TEST(FileSource, FragmentedKeyFramesArriveWholeInOneTick) {
    for (int version : {15, 30}) {
        SCOPED_TRACE(version);
        TempDir dir;
        FileHeaderSpec spec = Spec(version);
        spec.fragmentLimit = 40;
        const auto p = dir.Write("k.ssf", KeyFrameFile(spec, 5, 1000, 100));
        Harness h;
        ASSERT_TRUE(h.OpenAndStart(p));
        h.source.EventLoopTimer::Stop();
        // The play command runs one tick at once: three key frames of three parts each.
        h.source.Play(PlayFrom::kKeyFramesForward);
        const auto records = h.Records();
        ASSERT_EQ(records.size(), 9u);
        for (std::size_t i = 0; i < 9; ++i) {
            // The flags byte comes right after the size field. Each part must have both top bits
            // set, not just the first part of a frame.
            const std::uint8_t flags = records[i].bytes[version < 30 ? 2 : 4];
            EXPECT_EQ(flags & 0xC0, 0xC0) << i;
            // Three parts share one time: records 0 to 2 are at 0 ms, 3 to 5 at 1000 and 6 to 8 at
            // 2000.
            EXPECT_EQ(TimeOf(records[i].bytes, version), (i / 3) * 1000) << i;
        }
    }
}

TEST(FileSource, AFileCutInsideAFragmentedFrameEndsDifferentlyByMode) {
    TempDir dir;
    FileHeaderSpec spec = Spec();
    spec.fragmentLimit = 40;
    spec.index = ssfgen::IndexPlacement::kNone;
    SsfWriter w(spec);
    w.AddUnit(0, 0, true, std::vector<std::uint8_t>(100, 1));
    w.AddUnit(0, 1000, true, std::vector<std::uint8_t>(100, 2));
    auto bytes = w.Finish();
    bytes.resize(bytes.size() - 5);  // inside the last part of the second frame
    const auto p = dir.Write("c.ssf", bytes);
    struct Case {
        PlayFrom from;
        SourceEvent event;
    };
    // The same cut is a normal end for forward play but a read error for key frame play, which
    // needs every part of the frame.
    for (const Case c : {Case{PlayFrom::kForward, SourceEvent::kEndForward},
                         Case{PlayFrom::kKeyFramesForward, SourceEvent::kReadError}}) {
        // Each pass must start without an index file left beside the recording by the one before;
        // removing a missing file does no harm.
        std::filesystem::remove(dir / "c.inx");
        Harness h;
        ASSERT_TRUE(h.OpenAndStart(p));
        h.source.Play(c.from);
        h.RunUntilNotice();
        const int mode = static_cast<int>(c.from);
        ASSERT_FALSE(h.messages.empty()) << mode;
        EXPECT_EQ(h.messages[0], c.event) << mode;
        if (c.event == SourceEvent::kReadError) {
            EXPECT_EQ(h.source.ErrorText(), "File Reading Error 2");
        }
    }
}

TEST(FileSource, ALiveFileEndsAtItsLastKeyFrameAndSaysSoInItsHeader) {
    TempDir dir;
    FileHeaderSpec spec = Spec();
    spec.duration_ms = 0;
    const auto p = dir.Write("live.ssf", KeyFrameFile(spec, 4, 500));
    // Append mode leaves the content untouched. The open handle is what makes the file count as
    // live, as the second half shows by closing it.
    std::ofstream writer(p, std::ios::app | std::ios::binary);  // the recorder still writing
    ASSERT_TRUE(writer.is_open());
    Harness h;
    ASSERT_TRUE(h.OpenAndStart(p));
    EXPECT_TRUE(h.source.IsLive());
    // The last key frame is at 3 * 500 = 1500 ms. The P-frame at 1540 doesn't count while the file
    // is live.
    EXPECT_EQ(h.source.EndTime(), 1500u);
    // The delivered header carries the end time at byte 78, although the spec gave a duration of
    // 0.
    EXPECT_EQ(LoadU32(h.units[0].bytes.data() + 78), 1500u);
    writer.close();
    Harness finished;
    ASSERT_TRUE(finished.OpenAndStart(p));
    EXPECT_FALSE(finished.source.IsLive());
}

TEST(FileSource, EndTimeFromTheDurationOrTheRealEnd) {
    TempDir dir;
    // A stored duration stands if it reaches past the last record, as 9000 does; 0 and 100 fall
    // short of 1540 and give way to it.
    struct Case {
        std::uint32_t duration;
        std::uint32_t end;
    };
    // The last record is the P-frame at 3 * 500 + 40.
    for (const Case c : {Case{9000, 9000}, Case{0, 1540}, Case{100, 1540}}) {
        FileHeaderSpec spec = Spec();
        spec.duration_ms = c.duration;
        const auto p = dir.Write("e.ssf", KeyFrameFile(spec, 4, 500));
        Harness h;
        ASSERT_TRUE(h.OpenAndStart(p));
        EXPECT_EQ(h.source.EndTime(), c.end) << c.duration;
    }
}

TEST(FileSource, OpenFailuresCarryTheirTexts) {
    TempDir dir;
    {
        Harness h;
        EXPECT_FALSE(h.source.Open(dir / "none.ssf"));
        EXPECT_EQ(h.source.ErrorText(), "File not found !");
    }
    {
        Harness h;
        EXPECT_FALSE(h.source.Open(dir.Write("junk.ssf", std::vector<std::uint8_t>(64, 7))));
        // The text is compared exactly, line break included.
        EXPECT_EQ(h.source.ErrorText(), "File header corrupted\n");
    }
}

TEST(FileSource, KeyFrameModesWithoutAnIndex) {
    TempDir dir;
    FileHeaderSpec spec = Spec();
    spec.index = ssfgen::IndexPlacement::kNone;
    const auto bytes = KeyFrameFile(spec, 3, 1000);
    const auto p = dir.Write("n.ssf", bytes);
    std::filesystem::create_directory(dir / "n.inx");  // present, unreadable: no index at all
    {
        Harness h;
        ASSERT_TRUE(h.OpenAndStart(p));
        ASSERT_TRUE(h.source.Index().Empty());
        // Going backward depends on the index, so without one the source reports the end and
        // delivers no record.
        h.source.Play(PlayFrom::kKeyFramesBackward);
        h.RunUntilNotice();
        ASSERT_EQ(h.messages.size(), 1u);
        EXPECT_EQ(h.messages[0], SourceEvent::kEndBackward);
        EXPECT_TRUE(h.Records().empty());
    }
    {
        Harness h;
        ASSERT_TRUE(h.OpenAndStart(p));
        // Going forward still works without an index, but delivers all nine records, audio and
        // P-frames among them.
        h.source.Play(PlayFrom::kKeyFramesForward);
        h.RunUntilNotice();
        EXPECT_EQ(h.Records().size(), RecordsOf(bytes, 30).size());
        EXPECT_EQ(h.messages[0], SourceEvent::kEndForward);
    }
}

}  // namespace
}  // namespace tarnwell::ssf
