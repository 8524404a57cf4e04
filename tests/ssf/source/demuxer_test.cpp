/*
 * Feeds generated recordings to the demultiplexer as a file source would and checks what reaches
 * the video and point-of-sale queues, the audio sink and the time cells. SsfWriter builds a file
 * from a header specification and a list of units, Split cuts it into the header and its records,
 * and the fixture passes these to Parse one delivery at a time. The header has to go first, since
 * it names the streams and the cipher key, and a key frame must follow before other records get
 * through. Queues and sink live as long as the test, so tests that loop over cases set the
 * demultiplexer up again and pop, clear or count what earlier cases left.
 */
#include "ssf/source/demuxer.h"

#include <gtest/gtest.h>

#include <cstring>

#include "ssf/crypto/stored_password.h"
#include "ssf/format/bytes.h"
#include "ssf/format/container_layout.h"
#include "ssf/source/recording_audio_sink.h"
#include "ssfgen/ssf_writer.h"

namespace tarnwell::ssf {
namespace {

using ssfgen::FileHeaderSpec;
using ssfgen::SsfWriter;

// A written file cut into what a file source delivers: the header, then one block per record.
struct Deliveries {
    std::vector<std::uint8_t> header;
    std::vector<std::vector<std::uint8_t>> records;
};

// The value at offset 36 gives the length of the header chunks, and the last 4 bytes of the header
// give the length of the data behind it. Each record begins with its own total length, so adding
// that to pos reaches the next record. The input must be well formed: a length of 0 would never
// move pos on.
Deliveries Split(const std::vector<std::uint8_t>& bytes, int version) {
    Deliveries d;
    const std::size_t l = LoadU32(bytes.data() + 36);
    const std::size_t first = kFirstChunkOffset + l;
    d.header.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(first));
    const std::size_t end = first + LoadU32(bytes.data() + first - 4);
    for (std::size_t pos = first; pos < end;) {
        // The length field is 16 bits wide before version 30 and 32 bits from 30 on.
        const std::size_t n = version < 30 ? LoadU16(&bytes[pos]) : LoadU32(&bytes[pos]);
        d.records.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                               bytes.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    }
    return d;
}

// The base recording that tests alter: video on stream 0, audio on stream 1 and a title with a
// leading dot, which Title() leaves out. The 800 in the audio information arrives at the sink as
// 8000 Hz.
FileHeaderSpec Spec(int version = 30) {
    FileHeaderSpec spec;
    spec.version = version;
    spec.start = {2025, 7, 4, 8, 30, 0};
    spec.title = ".Gate";
    spec.video = ssfgen::VideoInfo{
        GuidLiteral("{18D3BCD3-3778-4323-A019-85DCA7CF6CEC}"), 0, 0, 640, 480, true};
    spec.audio =
        ssfgen::AudioInfo{GuidLiteral("{D1A5B23D-1779-4EF2-A2FC-5261CEBA8F69}"), 1, 800, 1};
    return spec;
}

class DemuxTest : public ::testing::Test {
  protected:
    void SetUp() override { demux.Init(&video, &pos, &sink, &videoTime, &audioTime, &posTime); }
    // Passes no owning buffer, so the bytes stay with the caller and the same header can be parsed
    // again.
    DemuxResult ParseHeader(std::vector<std::uint8_t>& header) {
        int queued = -1;
        return demux.Parse(header.data(), header.size(), nullptr, queued);
    }
    // Parse takes over the heap block, so nothing is deleted here. Because a copy is handed over,
    // the record in Deliveries stays unchanged and a test can deliver it more than once or out of
    // order.
    DemuxResult ParseRecord(const std::vector<std::uint8_t>& record, int& queued) {
        auto* block = new std::uint8_t[record.size()];
        std::memcpy(block, record.data(), record.size());
        return demux.Parse(block, record.size(), block, queued);
    }
    std::vector<std::uint8_t> PopVideo(std::uint32_t* time = nullptr) {
        std::uint8_t* p = nullptr;
        std::int32_t n = 0;
        video.PeekHead(p, n);
        // Bytes and time are copied out before PopHead, which releases the record that p points
        // into.
        std::vector<std::uint8_t> out(p, p + n);
        if (time) *time = video.CachedTimeStamp();
        video.PopHead();
        return out;
    }

    FrameQueue video, pos;
    RecordingAudioSink sink;
    Demuxer::TimeCell videoTime{0}, audioTime{0}, posTime{0};
    // Declared last and therefore destroyed first, while the queues, the sink and the time cells
    // given to Init still exist.
    Demuxer demux;
};

TEST_F(DemuxTest, HeaderSetsTitleStreamsDateCellMapAndOpensAudio) {
    SsfWriter w(Spec());
    auto d = Split(w.Finish(), 30);
    // The header delivery starts with the container head behind the preamble.
    EXPECT_EQ(ParseHeader(d.header), DemuxResult::kHeadOnly);
    EXPECT_EQ(demux.Title(), "Gate");
    EXPECT_EQ(demux.CompactDate(), "20250704");
    EXPECT_EQ(demux.VideoStream(), 0);
    EXPECT_EQ(demux.AudioStream(), 1);
    EXPECT_TRUE(demux.HeaderComplete());
    // One cell covers 16 by 16 pixels: 640 / 16 is 40 and 480 / 16 is 30.
    EXPECT_EQ(demux.CellMap().size(), 40u * 30u);
    EXPECT_EQ(demux.CellMap()[0], 1);  // the generator's map alternates 1, 0
    EXPECT_EQ(demux.CellMap()[1], 0);
    EXPECT_EQ(sink.Opens(), 1);
    EXPECT_EQ(sink.Rate_hz(), 8000u);
    EXPECT_EQ(demux.PasswordRequired(), 0);
    // The same format again leaves the open sink alone.
    EXPECT_EQ(ParseHeader(d.header), DemuxResult::kHeadOnly);
    EXPECT_EQ(sink.Opens(), 1);
}

TEST_F(DemuxTest, ChunksAreReadThroughOneReferenceFromFileToFile) {
    // A site keeps the references it took once; they follow each new file and Reset empties them.
    const FileInfoChunk& info = demux.FileInfo();
    // Hides the fixture's queue of the same name, hence this->video in the Init call below.
    const VideoInfoChunk& video = demux.VideoInfo();
    const std::vector<std::uint8_t>& cells = demux.CellMap();
    auto first = Split(SsfWriter(Spec()).Finish(), 30);
    EXPECT_EQ(ParseHeader(first.header), DemuxResult::kHeadOnly);
    EXPECT_EQ(info.title, ".Gate");
    EXPECT_EQ(video.width, 640);
    EXPECT_EQ(cells.size(), 40u * 30u);

    FileHeaderSpec other = Spec();
    other.title = "Yard";
    other.video->width = 320;
    other.video->height = 240;
    other.video->withCellMap = false;
    auto second = Split(SsfWriter(other).Finish(), 30);
    // Only Init lies between the two files. The old cell map must still be gone afterwards,
    // although the second file brings none to replace it.
    demux.Init(&this->video, &pos, &sink, &videoTime, &audioTime, &posTime);
    EXPECT_EQ(ParseHeader(second.header), DemuxResult::kHeadOnly);
    EXPECT_EQ(info.title, "Yard");
    EXPECT_EQ(video.width, 320);
    EXPECT_TRUE(cells.empty());  // the first file's map does not carry over

    demux.Reset();
    EXPECT_EQ(info.title, "");
    EXPECT_EQ(video.width, 0);
}

TEST_F(DemuxTest, TitlesDropOneDotAndAnEmptyTitleKeepsThePreviousOne) {
    // The cases share one demultiplexer and depend on their order: the first leaves "." as the
    // title, and the empty title that follows must not overwrite it.
    const std::pair<const char*, const char*> cases[] = {{"..", "."}, {"", "."}, {"Yard", "Yard"}};
    for (auto [stored, shown] : cases) {
        FileHeaderSpec spec = Spec();
        spec.title = stored;
        auto d = Split(SsfWriter(spec).Finish(), 30);
        EXPECT_EQ(ParseHeader(d.header), DemuxResult::kHeadOnly);
        EXPECT_EQ(demux.Title(), shown) << stored;
    }
}

TEST_F(DemuxTest, PreambleSkippedOnTheFirstDeliveryWhateverItBeginsWith) {
    FileHeaderSpec spec = Spec();
    spec.preamble = "XX";  // neither "ST" nor "ZEMPA"
    auto d = Split(SsfWriter(spec).Finish(), 30);
    EXPECT_EQ(ParseHeader(d.header), DemuxResult::kHeadOnly);
    EXPECT_EQ(demux.Title(), "Gate");
    // Once the header is complete, the same bytes are read as chunks from offset 0: the
    // preamble's zeros are no chunk the demultiplexer knows.
    EXPECT_EQ(ParseHeader(d.header), DemuxResult::kUnknownTag);
    // This preamble is recognised even though the header is already complete, so the whole header
    // is read again without Reset or Init, unlike the "XX" one above.
    spec.preamble = "ZEMPA";
    auto z = Split(SsfWriter(spec).Finish(), 30);
    EXPECT_EQ(ParseHeader(z.header), DemuxResult::kHeadOnly);
}

TEST_F(DemuxTest, ContainerHeadWaitsForAKeyFrame) {
    SsfWriter w(Spec());
    w.AddUnit(0, 0, false, {9, 9, 9, 9});
    w.AddUnit(0, 40, false, {8, 8, 8, 8});
    w.AddUnit(0, 80, true, {7, 7, 7, 7});
    w.AddUnit(0, 120, false, {6, 6, 6, 6});
    auto d = Split(w.Finish(), 30);
    EXPECT_EQ(ParseHeader(d.header), DemuxResult::kHeadOnly);
    EXPECT_EQ(sink.StopAndClears(), 1);  // the header's container head stops the sound
    // A container head met again in the data: queues cleared, sink stopped, gate closed.
    std::vector<std::uint8_t> head(d.header.begin(), d.header.begin() + 40);
    // A stand-by frame whose disappearance proves that the container head clears the queue.
    video.Push(head.data(), 4, 0, 0, nullptr);
    int queued = -1;
    // Skips the 32 bytes of preamble and delivers just the 8 bytes of the container head.
    EXPECT_EQ(demux.Parse(head.data() + 32, 8, nullptr, queued), DemuxResult::kHeadOnly);
    EXPECT_EQ(video.Count(), 0);
    EXPECT_EQ(sink.StopAndClears(), 2);
    // The units at 0 and 40 ms are dropped, the key frame at 80 ms ends the wait, and the unit at
    // 120 ms then passes without being a key frame.
    const DemuxResult expected[] = {DemuxResult::kAwaitingKeyFrame, DemuxResult::kAwaitingKeyFrame,
                                    DemuxResult::kRecordSeen, DemuxResult::kRecordSeen};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ParseRecord(d.records[i], queued), expected[i]) << i;
        // Besides the result, queued tells whether this delivery put a frame into the queue; a
        // dropped record gives 0.
        EXPECT_EQ(queued, i >= 2 ? 1 : 0) << i;
    }
    EXPECT_EQ(video.Count(), 2);
    std::uint32_t t = 0;
    EXPECT_EQ(PopVideo(&t), (std::vector<std::uint8_t>{7, 7, 7, 7}));
    // The oldest queued frame is the key frame at 80 ms, so neither earlier unit slipped in.
    EXPECT_EQ(t, 80u);
}

// The unit opens with the MPEG-2 group start code, 00 00 01 B8, and has no sequence header, 00 00
// 01 B3, in front of it. For 640 x 480 and 320 x 240 a sequence header of 12 bytes is put before
// the data; 704 x 480 shows a size for which the unit stays as it was.
TEST_F(DemuxTest, Mpeg2GroupWithoutSequenceHeaderIsRepaired) {
    struct Case {
        std::uint16_t width, height;
        std::size_t grows;
    };
    for (const Case c : {Case{640, 480, 12}, Case{320, 240, 12}, Case{704, 480, 0}}) {
        FileHeaderSpec spec = Spec();
        spec.video->width = c.width;
        spec.video->height = c.height;
        spec.video->withCellMap = false;
        SsfWriter w(spec);
        const std::vector<std::uint8_t> group = {0x00, 0x00, 0x01, 0xB8, 0x11, 0x22};
        w.AddUnit(0, 0, true, group);
        auto d = Split(w.Finish(), 30);
        demux.Init(&video, &pos, &sink, &videoTime, &audioTime, &posTime);
        // Empties the header chunks of the previous size; Init then supplies the targets for the
        // next file.
        demux.Reset();
        demux.Init(&video, &pos, &sink, &videoTime, &audioTime, &posTime);
        EXPECT_EQ(ParseHeader(d.header), DemuxResult::kHeadOnly);
        int queued = 0;
        EXPECT_EQ(ParseRecord(d.records[0], queued), DemuxResult::kRecordSeen);
        const auto got = PopVideo();
        ASSERT_EQ(got.size(), group.size() + c.grows) << c.width;
        if (c.grows) {
            EXPECT_EQ(got[3], 0xB3);
            // The repair only adds bytes in front; the six original ones follow unchanged.
            EXPECT_EQ(std::vector<std::uint8_t>(got.end() - 6, got.end()), group);
            // The sequence header stores the width in 12 bits, and this byte is its upper eight:
            // 640 is 0x280 and gives 0x28, 320 is 0x140 and gives 0x14.
            EXPECT_EQ(got[4], c.width == 640 ? 0x28 : 0x14);
        }
    }
    // 640 x 480 exactly as a decoder expects it.
    FileHeaderSpec spec = Spec();
    SsfWriter w(spec);
    w.AddUnit(0, 0, true, {0x00, 0x00, 0x01, 0xB8});
    auto d = Split(w.Finish(), 30);
    demux.Reset();
    demux.Init(&video, &pos, &sink, &videoTime, &audioTime, &posTime);
    EXPECT_EQ(ParseHeader(d.header), DemuxResult::kHeadOnly);
    int queued = 0;
    EXPECT_EQ(ParseRecord(d.records[0], queued), DemuxResult::kRecordSeen);
    const auto got = PopVideo();
    const std::vector<std::uint8_t> start(got.begin(), got.begin() + 7);
    // After the start code come width and height at 12 bits each: 0x280 and 0x1E0 pack into 28 01
    // E0.
    EXPECT_EQ(start, (std::vector<std::uint8_t>{0x00, 0x00, 0x01, 0xB3, 0x28, 0x01, 0xE0}));
}

// The repair belongs to the video key frame that ends the wait: later key frames, audio and
// point-of-sale records that happen to hold 0xB8 stay as they are, and a fragmented first key
// frame is assembled with the repair instead of being dropped for overflowing its total.
TEST_F(DemuxTest, Mpeg2RepairOnlyOnTheVideoKeyFrameThatEndsTheWait) {
    const std::vector<std::uint8_t> group = {0x00, 0x00, 0x01, 0xB8, 0x11, 0x22};
    // Runs once with whole records and once with parts of 700 bytes, because the repair has to
    // work on both paths.
    for (const std::size_t fragment : {std::size_t{0}, std::size_t{700}}) {
        SCOPED_TRACE(fragment);
        FileHeaderSpec spec = Spec();
        spec.fragmentLimit = fragment;
        SsfWriter w(spec);
        std::vector<std::uint8_t> first = group;
        // Only the tail is filler, so the frame still opens with the group start code that calls
        // for the repair.
        first.resize(1500, 0x33);  // three parts when fragmented
        w.AddUnit(0, 0, true, first);
        w.AddUnit(1, 10, true, group);           // audio with the key bit
        w.AddUnit(kPosStream, 20, true, group);  // point of sale with the key bit
        w.AddUnit(0, 40, true, group);           // the next video key frame
        auto d = Split(w.Finish(), 30);
        demux.Reset();
        demux.Init(&video, &pos, &sink, &videoTime, &audioTime, &posTime);
        // The point-of-sale record is only peeked at below, so the one from the previous round has
        // to be removed here.
        pos.Clear();
        // The sink keeps the frames of earlier rounds, so the check counts from here.
        const std::size_t audioBefore = sink.Frames().size();
        EXPECT_EQ(ParseHeader(d.header), DemuxResult::kHeadOnly);
        int queued = 0;
        for (const auto& record : d.records) {
            EXPECT_EQ(ParseRecord(record, queued), DemuxResult::kRecordSeen);
        }
        const auto repaired = PopVideo();
        // 1500 bytes plus 12 make 1512, more than the total announced by the parts, so the
        // assembly has to allow for the added header.
        ASSERT_EQ(repaired.size(), first.size() + 12);
        EXPECT_EQ(repaired[3], 0xB3);
        EXPECT_EQ(std::vector<std::uint8_t>(repaired.begin() + 12, repaired.end()), first);
        EXPECT_EQ(PopVideo(), group) << "only the first key frame is repaired";
        ASSERT_EQ(sink.Frames().size(), audioBefore + 1);
        EXPECT_EQ(sink.Frames().back().bytes, group);
        ASSERT_EQ(pos.Count(), 1);
        std::uint8_t* posBytes = nullptr;
        std::int32_t posSize = 0;
        // Looks at the record without removing it; its six bytes must come through without a
        // sequence header.
        pos.PeekHead(posBytes, posSize);
        EXPECT_EQ(std::vector<std::uint8_t>(posBytes, posBytes + posSize), group);
    }
}

TEST_F(DemuxTest, FragmentedFrameIsQueuedOnceAfterItsLastPart) {
    // The two versions differ in the width of the record length, so both layouts are assembled.
    for (int version : {15, 30}) {
        FileHeaderSpec spec = Spec(version);
        spec.fragmentLimit = 50;
        SsfWriter w(spec);
        std::vector<std::uint8_t> frame(140);
        // The values 1 to 140 are all different, so a part that is missing or in the wrong place
        // changes the result.
        for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i + 1);
        w.AddUnit(0, 320, true, frame);
        auto d = Split(w.Finish(), version);
        // 140 bytes at a limit of 50 become parts of 50, 50 and 40.
        ASSERT_EQ(d.records.size(), 3u);
        demux.Reset();
        demux.Init(&video, &pos, &sink, &videoTime, &audioTime, &posTime);
        EXPECT_EQ(ParseHeader(d.header), DemuxResult::kHeadOnly);
        for (std::size_t i = 0; i < 3; ++i) {
            int queued = -1;
            EXPECT_EQ(ParseRecord(d.records[i], queued), DemuxResult::kRecordSeen);
            // The earlier parts count as seen but queue nothing; only the last one completes the
            // frame.
            EXPECT_EQ(queued, i == 2 ? 1 : 0) << version << " part " << i;
        }
        ASSERT_EQ(video.Count(), 1);
        std::uint32_t t = 0;
        EXPECT_EQ(PopVideo(&t), frame);
        EXPECT_EQ(t, 320u);
    }
}

TEST_F(DemuxTest, AWholeRecordBetweenPartsDropsTheAssembly) {
    FileHeaderSpec spec = Spec();
    spec.fragmentLimit = 50;
    SsfWriter w(spec);
    // 120 bytes at a limit of 50 take records 0 to 2, which makes the whole frame record 3.
    w.AddUnit(0, 0, true, std::vector<std::uint8_t>(120, 1));
    w.AddUnit(0, 40, false, {5, 5});
    auto d = Split(w.Finish(), 30);
    EXPECT_EQ(ParseHeader(d.header), DemuxResult::kHeadOnly);
    // The delivery order below is 0, 3, 1, 2: the whole frame arrives while the assembly holds
    // only its first part.
    int queued = 0;
    EXPECT_EQ(ParseRecord(d.records[0], queued), DemuxResult::kRecordSeen);  // first of three parts
    EXPECT_EQ(ParseRecord(d.records[3], queued),
              DemuxResult::kRecordSeen);  // a whole frame interrupts
    EXPECT_EQ(ParseRecord(d.records[1], queued),
              DemuxResult::kRecordSeen);  // the orphaned parts no longer complete anything
    EXPECT_EQ(ParseRecord(d.records[2], queued), DemuxResult::kRecordSeen);
    EXPECT_EQ(queued, 0);
    // The interrupting frame is the only one queued; the 120 bytes never come out, not even in
    // part.
    ASSERT_EQ(video.Count(), 1);
    EXPECT_EQ(PopVideo(), (std::vector<std::uint8_t>{5, 5}));
}

// A record 21 587 bytes long starts with "ST" (0x5453 little-endian) and looked like a new
// header's preamble: it lost its first 32 bytes and was dropped.
TEST_F(DemuxTest, RecordsWhoseLengthReadsLikeAPreambleAreDelivered) {
    for (const int version : {15, 30}) {
        for (const std::uint8_t stream : {std::uint8_t{0}, kPosStream}) {
            SCOPED_TRACE(std::to_string(version) + "/" + std::to_string(stream));
            // The payload size that makes the record 0x5453 bytes long in this version.
            std::vector<std::uint8_t> payload;
            Deliveries d;
            // The payload size depends on how long the record's own header is in each version, so
            // sizes are tried upwards from 40 below the target until the record length comes out
            // right.
            for (std::size_t n = 0x5453 - 40; n <= 0x5453; ++n) {
                SsfWriter w(Spec(version));
                // A key frame comes first, since the records behind it would otherwise be held
                // back by the wait for one.
                w.AddUnit(0, 0, true, {0, 0, 1, 0x65, 1});
                payload.assign(n, 0x5A);
                w.AddUnit(stream, 40, stream == 0, payload);
                w.AddUnit(0, 80, false, {0, 0, 1, 0x41, 2});
                d = Split(w.Finish(), version);
                // The length is stored low byte first, so 0x5453 puts 0x53, 'S', before 0x54, 'T'.
                if (d.records[1][0] == 'S' && d.records[1][1] == 'T') break;
            }
            // The loop can also run out without a match; these checks make sure that the record
            // under test really has the critical length.
            ASSERT_EQ(d.records.size(), 3u);
            ASSERT_EQ(d.records[1].size(), 0x5453u);
            ASSERT_EQ(d.records[1][0], 'S');

            demux.Reset();
            demux.Init(&video, &pos, &sink, &videoTime, &audioTime, &posTime);
            video.Clear();
            pos.Clear();
            EXPECT_EQ(ParseHeader(d.header), DemuxResult::kHeadOnly);
            int queued = 0;
            for (const auto& record : d.records) {
                EXPECT_EQ(ParseRecord(record, queued), DemuxResult::kRecordSeen);
            }
            // The long record counts as the third video frame or as the single point-of-sale
            // record, depending on the stream.
            EXPECT_EQ(video.Count(), stream == 0 ? 3 : 2);
            EXPECT_EQ(pos.Count(), stream == 0 ? 0 : 1);
        }
    }
}

// The data-length chunk always ends the header: without an index-pointer chunk the records
// after it kept losing their first 32 bytes as if each began a header.
TEST_F(DemuxTest, HeaderWithoutIndexPointerStillEndsAtTheDataLength) {
    FileHeaderSpec spec = Spec();
    spec.withIndexPointer = false;
    SsfWriter w(spec);
    // The key frame opens the way for the two records behind it, neither of which has the key bit.
    w.AddUnit(0, 0, true, {0, 0, 1, 0x65, 1, 2, 3});
    w.AddUnit(0, 40, false, {0, 0, 1, 0x41, 4, 5, 6});
    w.AddUnit(kPosStream, 50, false, {'P', 'O', 'S'});
    auto d = Split(w.Finish(), 30);
    EXPECT_EQ(ParseHeader(d.header), DemuxResult::kHeadOnly);
    int queued = 0;
    for (const auto& record : d.records) {
        EXPECT_EQ(ParseRecord(record, queued), DemuxResult::kRecordSeen);
    }
    EXPECT_EQ(video.Count(), 2);
    EXPECT_EQ(pos.Count(), 1);
}

TEST_F(DemuxTest, AudioPosAndOtherStreamsAreRouted) {
    SsfWriter w(Spec());
    w.AddUnit(0, 0, true, {1});
    w.AddUnit(1, 10, false, {0xAA, 0xBB});
    w.AddUnit(2, 20, false, {'P', 'O', 'S'});
    // Stream 7 is neither video, audio nor point of sale. Its record is accepted, and the check
    // below finds its time, 30, in LatestOther.
    w.AddUnit(7, 30, false, {0xCC});
    w.AddUnit(1, 50, false, {0xDD});
    auto d = Split(w.Finish(), 30);
    EXPECT_EQ(ParseHeader(d.header), DemuxResult::kHeadOnly);
    int queued = 0;
    // The fifth record is held back until the sound is muted.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(ParseRecord(d.records[i], queued), DemuxResult::kRecordSeen);
    ASSERT_EQ(sink.Frames().size(), 1u);
    EXPECT_EQ(sink.Frames()[0].bytes, (std::vector<std::uint8_t>{0xAA, 0xBB}));
    EXPECT_EQ(sink.Frames()[0].time_ms, 10u);
    EXPECT_EQ(pos.Count(), 1);
    EXPECT_EQ(posTime.load(), 20u);
    EXPECT_EQ(demux.LatestOther(), 30u);

    demux.SetAudioMuted(true);
    EXPECT_EQ(ParseRecord(d.records[4], queued), DemuxResult::kRecordSeen);
    EXPECT_EQ(sink.Frames().size(), 1u);  // muted: freed, only the time cell moves
    EXPECT_EQ(audioTime.load(), 50u);
    EXPECT_EQ(demux.LatestAudio(), 50u);
}

// Follows the begin and latest times of each stream, then rearms them. With true, the three time
// cells go back to 0 and the next record sets the marks afresh; with false, the cells keep their
// values.
TEST_F(DemuxTest, TimeMarksAndTheirRearming) {
    SsfWriter w(Spec());
    w.AddUnit(1, 5, false, {1});
    w.AddUnit(0, 10, true, {2});
    w.AddUnit(0, 50, false, {3});
    w.AddUnit(2, 60, false, {4});
    auto d = Split(w.Finish(), 30);
    EXPECT_EQ(ParseHeader(d.header), DemuxResult::kHeadOnly);
    int queued = 0;
    // The audio record before the first key frame is dropped by the gate, but marks time.
    EXPECT_EQ(ParseRecord(d.records[0], queued), DemuxResult::kAwaitingKeyFrame);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_EQ(ParseRecord(d.records[i], queued), DemuxResult::kRecordSeen);
    // The audio record at 5 ms counts as the first one although it never reached the sink, so
    // these marks are taken before the wait for a key frame drops it.
    EXPECT_EQ(demux.FirstStreamKind(), StreamKind::kAudio);
    EXPECT_EQ(demux.FirstTime(), 5u);
    EXPECT_EQ(demux.AudioBegin(), 5u);
    EXPECT_EQ(demux.VideoBegin(), 10u);
    EXPECT_EQ(demux.FirstVideoTimeEver(), 0u);  // the first record after arming was audio
    EXPECT_EQ(demux.LatestVideo(), 50u);
    EXPECT_EQ(demux.PosBegin(), 60u);

    demux.RearmTimeMarks(true);
    EXPECT_EQ(videoTime.load(), 0u);
    EXPECT_EQ(audioTime.load(), 0u);
    EXPECT_EQ(posTime.load(), 0u);
    // The frame at 50 ms is delivered again. As the first record after rearming, it now sets the
    // first stream kind, the video begin and the first video time.
    EXPECT_EQ(ParseRecord(d.records[2], queued), DemuxResult::kRecordSeen);
    EXPECT_EQ(demux.FirstStreamKind(), StreamKind::kVideo);
    EXPECT_EQ(demux.VideoBegin(), 50u);
    EXPECT_EQ(demux.FirstVideoTimeEver(), 50u);
    demux.RearmTimeMarks(true);
    EXPECT_EQ(ParseRecord(d.records[2], queued), DemuxResult::kRecordSeen);
    EXPECT_EQ(demux.FirstVideoTimeEver(), 50u);  // set once only

    demux.RearmTimeMarks(false);
    EXPECT_EQ(videoTime.load(), 50u);  // the last record's time
}

TEST_F(DemuxTest, PasswordRequiredByModeOrByAnEncipheredStoredPassword) {
    struct Case {
        std::uint8_t mode;
        bool storedEnciphered;
        int required;
    };
    for (const Case c :
         {Case{0x00, false, 0}, Case{0x80, false, 1}, Case{0x11, false, 0}, Case{0x00, true, 1}}) {
        FileHeaderSpec spec = Spec();
        spec.encryptionMode = c.mode;
        spec.cipherKey = {1, 2, 3, 4};
        if (c.storedEnciphered) {
            ssfgen::PasswordInfo p;
            p.enciphered = 1;
            // Enciphered with the same key that the header carries, which is what lets the
            // demultiplexer recover the text.
            p.block = EncipherPasswordBlock(MakePasswordBlock("secret"), spec.cipherKey);
            spec.password = p;
        }
        auto d = Split(SsfWriter(spec).Finish(), 30);
        demux.Reset();
        demux.Init(&video, &pos, &sink, &videoTime, &audioTime, &posTime);
        EXPECT_EQ(ParseHeader(d.header), DemuxResult::kHeadOnly);
        EXPECT_EQ(demux.PasswordRequired(), c.required) << int{c.mode};
        if (c.storedEnciphered) {
            // After parsing, the block is already deciphered, so the text can be read from it
            // without the key.
            EXPECT_EQ(StoredPasswordText(demux.Password().block), "secret");
        }
    }
}

TEST_F(DemuxTest, EncipheredKeyFramesComeOutPlain) {
    FileHeaderSpec spec = Spec();
    spec.encryptionMode = 0x12;
    spec.cipherKey = {9, 8, 7, 6};
    SsfWriter w(spec);
    std::vector<std::uint8_t> frame(64);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(0x40 + i);
    std::vector<std::uint8_t> stored = frame;
    RecordDecipher cipher;
    // Set up with the mode and key that go into the header, so that the demultiplexer arrives at
    // the same cipher.
    cipher.OnFileInfo(spec.encryptionMode, spec.cipherKey);
    // Works in place on the copy; frame keeps the plain bytes for the comparison at the end.
    ASSERT_TRUE(cipher.Encipher(0, true, 0, stored.data(), stored.size()));
    // Had enciphering left the bytes alone, the final check would hold without any deciphering.
    ASSERT_NE(stored, frame);
    w.AddUnit(0, 0, true, stored);
    auto d = Split(w.Finish(), 30);
    EXPECT_EQ(ParseHeader(d.header), DemuxResult::kHeadOnly);
    int queued = 0;
    EXPECT_EQ(ParseRecord(d.records[0], queued), DemuxResult::kRecordSeen);
    EXPECT_EQ(PopVideo(), frame);
}

// A header chunk whose tag is damaged (one bit flipped: out of the chunks' form, or with a low
// half that reads as a record length) or unknown is passed over by its length: the header is
// still complete, the chunks behind it count, and the records after it are routed. The same for
// the chunk parser's whole-header reading that the export uses.
TEST_F(DemuxTest, UnknownChunkInsideTheHeaderIsPassedOver) {
    FileHeaderSpec spec = Spec();
    spec.withFFF5 = true;
    SsfWriter w(spec);
    w.AddUnit(0, 0, true, {1, 2, 3, 4});
    const auto good = w.Finish();
    // The chunks in file order: file, video, audio information, FFF5, index pointer.
    std::vector<std::size_t> offsets;
    // Walks from chunk to chunk by the length stored 4 bytes behind each tag. The header length at
    // offset 36 counts from the end of the preamble, which gives the end of the walk.
    for (std::size_t at = kFirstChunkOffset; at < kPreambleSize + LoadU32(good.data() + 36);
         at += LoadU32(good.data() + at + 4)) {
        offsets.push_back(at);
    }
    ASSERT_EQ(offsets.size(), 5u);
    // Starts at 1 because chunk 0 is the file information, which supplies the title checked below.
    for (std::size_t chunk = 1; chunk < offsets.size(); ++chunk) {
        // Each value flips a single bit: the first in the upper half of the tag, the other two in
        // the lower half.
        for (std::uint32_t change : {0x01000000u, 0x00000008u, 0x00001000u}) {
            auto bytes = good;
            const std::uint32_t tag = LoadU32(bytes.data() + offsets[chunk]);
            StoreU32(bytes.data() + offsets[chunk], tag ^ change);
            SCOPED_TRACE(testing::Message() << std::hex << tag << " as " << (tag ^ change));
            auto d = Split(bytes, 30);
            ASSERT_EQ(d.records.size(), 1u);
            // A new demultiplexer: the stream numbers are not set back by Init.
            Demuxer fresh;
            fresh.Init(&video, &pos, &sink, &videoTime, &audioTime, &posTime);
            int queued = 0;
            EXPECT_EQ(fresh.Parse(d.header.data(), d.header.size(), nullptr, queued),
                      DemuxResult::kHeadOnly);
            EXPECT_TRUE(fresh.HeaderComplete());
            EXPECT_EQ(fresh.Title(), "Gate");
            // Chunk 2 is the audio information and chunk 1 the video information. When one of them
            // is passed over, its stream number stays at 255, while the other is still read.
            EXPECT_EQ(fresh.AudioStream(), chunk == 2 ? 255 : 1);
            EXPECT_EQ(fresh.VideoStream(), chunk == 1 ? 255 : 0);
            // Does by hand what ParseRecord does, since that helper delivers to the fixture's
            // demultiplexer and not to this one.
            auto* block = new std::uint8_t[d.records[0].size()];
            std::memcpy(block, d.records[0].data(), d.records[0].size());
            EXPECT_EQ(fresh.Parse(block, d.records[0].size(), block, queued),
                      DemuxResult::kRecordSeen);
            // Without the video information, stream 0 is not known to be video, so the frame is
            // looked for only in the other cases.
            if (chunk != 1) {
                ASSERT_EQ(video.Count(), 1);
                EXPECT_EQ(PopVideo(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
            }
            // Every round's demultiplexer writes to the same queue, so it is emptied before the
            // next one.
            video.Clear();

            HeaderChunkParser parser;
            // The parser gets the header without the preamble in front and without the 8 bytes of
            // the data-length chunk at the end.
            EXPECT_TRUE(parser.ParseHeader(d.header.data() + kPreambleSize,
                                           d.header.size() - kPreambleSize - 8, false));
            EXPECT_EQ(parser.SeenVideoInfo(), chunk != 1);
        }
    }
    // A damaged tag whose length runs past the header stops it there.
    auto bytes = good;
    // Here the length is damaged as well: 0x1000 is 4096 bytes, so passing over the chunk would
    // lead out of the header, and parsing has to stop instead.
    StoreU32(bytes.data() + offsets[2], 0xFEF30000);
    StoreU32(bytes.data() + offsets[2] + 4, 0x1000);
    auto d = Split(bytes, 30);
    demux.Reset();
    demux.Init(&video, &pos, &sink, &videoTime, &audioTime, &posTime);
    EXPECT_EQ(ParseHeader(d.header), DemuxResult::kUnknownTag);
    EXPECT_FALSE(demux.HeaderComplete());
}

TEST_F(DemuxTest, UnknownTagStopsAndBrokenRecordsAreRefused) {
    std::vector<std::uint8_t> chunk(16, 0);
    StoreU32(chunk.data(), 0xFFFC0000);
    // The length of 16 matches the delivery exactly. An unknown chunk is passed over inside a
    // header, but here the header is already complete, so the tag ends the parse.
    StoreU32(chunk.data() + 4, 16);
    SsfWriter w(Spec());
    auto d = Split(w.Finish(), 30);
    EXPECT_EQ(ParseHeader(d.header), DemuxResult::kHeadOnly);
    int queued = 0;
    EXPECT_EQ(demux.Parse(chunk.data(), chunk.size(), nullptr, queued), DemuxResult::kUnknownTag);
    // A record whose length runs past the delivery.
    auto* block = new std::uint8_t[12]{};
    // The record claims 400 bytes while the delivery holds 12.
    StoreU32(block, 400);
    block[4] = 0x80;
    // The block is handed over as in ParseRecord and not deleted here, although the record is
    // refused.
    EXPECT_EQ(demux.Parse(block, 12, block, queued), DemuxResult::kUnknownTag);
    EXPECT_EQ(video.Count(), 0);
}

}  // namespace
}  // namespace tarnwell::ssf
