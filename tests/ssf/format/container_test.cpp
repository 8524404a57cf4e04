// Reading backup files: header chunks, frame records, the sequential reader and its failures.

#include <gtest/gtest.h>

#include <cerrno>

#include "ssf/format/backup_file.h"
#include "ssf/format/bytes.h"
#include "ssf/format/container_layout.h"
#include "ssf/format/file_summary.h"
#include "ssf/format/header_chunks.h"
#include "ssf/format/record_head.h"
#include "ssf/format/record_reader.h"
#include "ssf/format/stream_types.h"
#include "ssf/source/fragment_assembler.h"
#include "ssfgen/content.h"
#include "ssfgen/ssf_writer.h"
#include "support/temp_dir.h"

namespace tarnwell::ssf {
namespace {

using ssfgen::FileHeaderSpec;
using ssfgen::SsfWriter;
using test::TempDir;

// The base that the tests below adjust before they hand it to an SsfWriter: 352 x 288 H.264 video
// on stream 0, audio on stream 1, no fragment limit, no index choice and no password. Several
// tests check these very values (channel 5, the title's leading dot, 9000 ms), so a change here
// must be followed there.
FileHeaderSpec SmallSpec(int version) {
    FileHeaderSpec spec;
    spec.version = version;
    spec.start = {2024, 3, 15, 13, 45, 7};
    spec.duration_ms = 9000;
    spec.channel = 5;
    spec.title = ".Lobby";
    spec.video = ssfgen::VideoInfo{
        GuidLiteral("{7E098AAE-9E8E-4D3F-B969-08B9CAF26DA1}"), 0, 0x20, 352, 288, false};
    // The 800 is a stored rate, not hertz: the header test expects Rate_hz() to give 8000 for it.
    spec.audio =
        ssfgen::AudioInfo{GuidLiteral("{D1A5B23D-1779-4EF2-A2FC-5261CEBA8F69}"), 1, 800, 1};
    return spec;
}

// Bytes that climb by 7 and wrap at 256, so Payload(3, 1) is 1, 8, 15. As 7 is odd, the pattern
// repeats only after 256 bytes, and a payload that is shifted, cut or swapped with one of another
// seed does not compare equal.
std::vector<std::uint8_t> Payload(std::size_t n, std::uint8_t seed) {
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 7);
    return v;
}

// A few units of each kind; the same calls for every version.
void AddSampleUnits(SsfWriter& w) {
    // The tests below count on these six units: three on stream 0 with key frames at 0 and 133 ms,
    // one each on streams 1, 2 and 7, and 133 ms as the last time. Adding or reordering units
    // changes the expected counts of the reader, index and summary tests.
    w.AddUnit(0, 0, true, Payload(300, 1));
    w.AddUnit(1, 0, false, Payload(320, 2));
    w.AddUnit(2, 20, false, {'P', 'O', 'S'});
    w.AddUnit(0, 66, false, Payload(90, 3));
    w.AddUnit(7, 70, false, Payload(12, 4));  // a stream nobody reads
    w.AddUnit(0, 133, true, Payload(250, 5));
}

// What must survive a write and a read whatever the file version. Header sizes and record lengths
// are left out because they differ between versions 15 and 30, so the defaulted comparison can be
// used across the two.
struct ReadUnit {
    std::uint8_t stream;
    std::uint32_t time;
    bool key;
    std::vector<std::uint8_t> payload;
    bool operator==(const ReadUnit&) const = default;
};

// Reads until the end or the first error and returns the records that came out before it. `error`
// is written only on failure, so a caller passes an empty string and takes a string that is still
// empty as a clean end. A file that does not open gives no records and the reader's error text.
std::vector<ReadUnit> ReadAllRecords(const std::filesystem::path& p, std::string* error = nullptr) {
    RecordReader reader;
    std::vector<ReadUnit> out;
    if (!reader.Open(p)) {
        if (error) *error = reader.ErrorText();
        return out;
    }
    Record r;
    for (;;) {
        const ReadResult res = reader.Next(r);
        if (res == ReadResult::kEnd) break;
        if (res == ReadResult::kError) {
            if (error) *error = reader.ErrorText();
            break;
        }
        // The payload is copied because `r` is filled again by the next call of Next.
        out.push_back({r.header.stream, r.header.time_ms, r.header.keyFrame,
                       std::vector<std::uint8_t>(r.Payload(), r.Payload() + r.header.payloadSize)});
    }
    return out;
}

// Turns on all the optional chunks at once, so that one header shows each of them parsed beside
// the others.
TEST(Header, ChunksParseToTheirFields) {
    FileHeaderSpec spec = SmallSpec(30);
    spec.encryptionMode = 0x12;
    spec.cipherKey = {0xDE, 0xAD, 0xBE, 0xEF};
    spec.video->withCellMap = true;
    spec.withFFF5 = true;
    spec.withFFF9 = true;
    spec.password = ssfgen::PasswordInfo{};
    spec.password->block[0] = 'p';
    SsfWriter w(spec);
    AddSampleUnits(w);
    const auto bytes = w.Finish();

    const SsfHeader h = ParseHeader(bytes.data(), bytes.size());
    ASSERT_EQ(h.status, HeaderStatus::kOk);
    EXPECT_TRUE(h.preambleKnown);
    // An assertion and not an expectation: the checks below dereference these optionals.
    ASSERT_TRUE(h.fileInfo && h.videoInfo && h.audioInfo && h.indexPointer && h.fff5 && h.fff9 &&
                h.password);
    const FileInfoChunk& fi = *h.fileInfo;
    EXPECT_EQ(fi.version, 30);
    EXPECT_EQ(StartText(fi), "2024-03-15 13:45:07");
    EXPECT_EQ(fi.duration_ms, 9000u);
    EXPECT_EQ(fi.channel, 5);
    EXPECT_EQ(fi.title, ".Lobby");
    // The title is kept as stored, dot included; the dot goes only when the title is asked for
    // through DisplayTitle.
    EXPECT_EQ(fi.DisplayTitle(), "Lobby");
    EXPECT_EQ(fi.encryptionMode, 0x12);
    EXPECT_EQ(fi.cipherKey, (std::array<std::uint8_t, 4>{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_EQ(h.videoInfo->width, 352);
    EXPECT_EQ(h.videoInfo->height, 288);
    EXPECT_EQ(h.videoInfo->flags, 0x20);
    // One bit for each 16 x 16 cell: 352 / 16 = 22 columns and 288 / 16 = 18 rows make 396 bits,
    // rounded up to 50 bytes.
    EXPECT_EQ(h.videoInfo->cellMap.size(), (22u * 18u + 7) / 8);
    EXPECT_EQ(VideoCodecFromGuid(h.videoInfo->guid), kCodecH264);
    EXPECT_EQ(h.audioInfo->Rate_hz(), 8000u);
    EXPECT_EQ(h.audioInfo->stream, 1);
    EXPECT_EQ(h.fff5->text, "FFF5");
    EXPECT_EQ(h.fff9->values[4], 5);
    EXPECT_TRUE(h.password->present);
    EXPECT_EQ(h.password->block[0], 'p');
    EXPECT_EQ(h.indexPointer->offset, 0u);  // no embedded index was asked for
}

TEST(Header, TitlesDropOneLeadingDot) {
    // Just the first dot goes, so two dots leave one, and an empty title must stay empty.
    const std::pair<const char*, const char*> cases[] = {
        {".Lobby", "Lobby"}, {"..", "."}, {"Gate", "Gate"}, {"", ""}};
    for (auto [stored, shown] : cases) {
        FileInfoChunk fi;
        fi.title = stored;
        EXPECT_EQ(fi.DisplayTitle(), shown) << stored;
    }
}

TEST(Header, DurationsOfAnHourOrMoreAreClamped) {
    // The limit is sharp at one hour: 3599999 passes unchanged, while 3600000 becomes 3599000,
    // which is 59 minutes 59 seconds. A clamped duration is therefore a little shorter than the
    // longest one that passes.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0, 0}, {3599999, 3599999}, {3600000, 3599000}, {0xFFFFFFFF, 3599000}};
    for (auto [stored, reported] : cases) {
        FileHeaderSpec spec = SmallSpec(30);
        spec.duration_ms = stored;
        const auto bytes = SsfWriter(spec).Finish();
        const SsfHeader h = ParseHeader(bytes.data(), bytes.size());
        ASSERT_TRUE(h.fileInfo);
        EXPECT_EQ(h.fileInfo->duration_ms, reported) << stored;
        // The number in the file stays available beside the clamped one.
        EXPECT_EQ(h.fileInfo->storedDuration_ms, stored);
    }
}

TEST(Header, PasswordChunkWithoutFieldsAndUnknownTags) {
    FileHeaderSpec spec = SmallSpec(30);
    spec.password = ssfgen::PasswordInfo{};
    // The chunk is still written but says that it holds no fields. The optional must then have a
    // value while its `present` is false, so callers have to look at both.
    spec.password->presence = 0;
    auto bytes = SsfWriter(spec).Finish();
    SsfHeader h = ParseHeader(bytes.data(), bytes.size());
    ASSERT_EQ(h.status, HeaderStatus::kOk);
    ASSERT_TRUE(h.password);
    EXPECT_FALSE(h.password->present);
}

// Every header chunk, its tag changed to one this reader does not know (a tag of the chunks'
// form, and tags one bit away from the written one), is passed over by its length: the chunks
// behind it are still read, and only that chunk is missing.
TEST(Header, UnknownChunkTagsArePassedOverByTheirLength) {
    FileHeaderSpec spec = SmallSpec(30);
    spec.withFFF5 = true;
    spec.withFFF9 = true;
    spec.password = ssfgen::PasswordInfo{};
    const auto good = SsfWriter(spec).Finish();
    // The order of this list must be the order of the chunks in the file: the loop below walks the
    // chunks by position and clears the entry with the same number.
    const auto present = [](const SsfHeader& h) {
        return std::vector<bool>{h.fileInfo.has_value(),    h.videoInfo.has_value(),
                                 h.audioInfo.has_value(),   h.fff5.has_value(),
                                 h.fff9.has_value(),        h.password.has_value(),
                                 h.indexPointer.has_value()};
    };
    const SsfHeader whole = ParseHeader(good.data(), good.size());
    ASSERT_EQ(whole.status, HeaderStatus::kOk);
    ASSERT_EQ(present(whole), std::vector<bool>(7, true));
    EXPECT_EQ(whole.unknownTag, 0u);
    // Zero stands for replacing the whole tag; the other values are XORed in and flip one bit
    // each, bits 24, 3, 31 and 19.
    const std::uint32_t changes[] = {0, 0x01000000, 0x00000008, 0x80000000, 0x00010000 << 3};
    std::size_t at = kFirstChunkOffset;
    for (std::size_t chunk = 0; chunk < 7; ++chunk) {
        const std::uint32_t tag = LoadU32(good.data() + at);
        for (std::uint32_t change : changes) {
            auto bytes = good;
            // No change: a tag of the chunks' form that no chunk has.
            const std::uint32_t renamed = change == 0 ? 0xFFFC0000 : tag ^ change;
            // A flipped bit can turn one chunk's tag into that of another known chunk, which would
            // be read as that chunk and not passed over, so such pairs are left out.
            if (IsKnownChunkTag(renamed)) continue;
            StoreU32(bytes.data() + at, renamed);
            const SsfHeader h = ParseHeader(bytes.data(), bytes.size());
            SCOPED_TRACE(testing::Message() << std::hex << tag << " as " << renamed);
            EXPECT_EQ(h.status, HeaderStatus::kOk);
            EXPECT_EQ(h.unknownTag, renamed);
            std::vector<bool> expected(7, true);
            expected[chunk] = false;
            EXPECT_EQ(present(h), expected);
            // Chunk 1 is the video information and chunk 0 the file information. Looking at a
            // field of each shows that the parser resumed at the right byte, not merely that it
            // found a tag.
            if (chunk != 1) {
                ASSERT_TRUE(h.videoInfo);
                EXPECT_EQ(h.videoInfo->width, 352);
            }
            if (chunk != 0) {
                ASSERT_TRUE(h.fileInfo);
                EXPECT_EQ(h.fileInfo->title, ".Lobby");
            }
        }
        // A chunk's length stands 4 bytes after its tag and includes the tag and the length
        // itself, so adding it to the chunk's start gives the next tag.
        at += LoadU32(good.data() + at + 4);
    }
    // A length that runs past the container still breaks the header.
    auto bytes = good;
    // The video chunk follows the file information, so its start is the first chunk's offset plus
    // that chunk's length.
    const std::size_t videoAt = kFirstChunkOffset + LoadU32(good.data() + kFirstChunkOffset + 4);
    StoreU32(bytes.data() + videoAt, 0xFFFC0000);
    // 0x10000 is 65536 bytes, far more than this container holds. The tag is unknown as well,
    // which shows that the length is checked before a chunk is passed over.
    StoreU32(bytes.data() + videoAt + 4, 0x10000);
    EXPECT_EQ(ParseHeader(bytes.data(), bytes.size()).status, HeaderStatus::kCorrupted);
}

TEST(Header, BrokenContainersAreCorrupted) {
    const auto good = SsfWriter(SmallSpec(30)).Finish();
    // Needed for the last case, which damages the length of the second chunk.
    const std::size_t fileInfoLength = LoadU32(good.data() + kFirstChunkOffset + 4);
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"container tag", kContainerHeadOffset, 0xFFFE0000},
        {"container length beyond the bytes", kContainerHeadOffset + 4, 0x7FFFFFFF},
        {"container length below its head", kContainerHeadOffset + 4, 4},
        {"chunk length beyond the container", kFirstChunkOffset + 4, 0x10000},
        {"chunk length below its head", kFirstChunkOffset + 4, 3},
        {"file information too short for its fields", kFirstChunkOffset + 4, 20},
        {"chunk after the file information cut", kFirstChunkOffset + fileInfoLength + 4, 9},
    };
    // Each case spoils one 32-bit word of a fresh copy of a good file, so the failure can come
    // from that word alone.
    for (const Case& c : cases) {
        auto bytes = good;
        StoreU32(bytes.data() + c.offset, c.value);
        EXPECT_EQ(ParseHeader(bytes.data(), bytes.size()).status, HeaderStatus::kCorrupted)
            << c.name;
    }
    // The bytes are good but end within the header, so the missing rest alone must make it fail.
    EXPECT_EQ(ParseHeader(good.data(), 39).status, HeaderStatus::kCorrupted);
}

TEST(RecordHeader, FieldsAndHeaderSizeForEachLayout) {
    struct Case {
        const char* name;
        int version;
        bool extensions;
        std::string trailer;
        std::size_t fragment;
        std::size_t expectedHeader;
    };
    // length + flags + time + [parts + total] + extension flag + [4 + cell map + text] + trailer
    const std::size_t cells = (22 * 18 + 7) / 8;
    // The sums come to 9, 11, 15, 69 and 14 bytes. Version 15 has a 2-byte length and version 30 a
    // 4-byte one. The closing 1 in the plain rows is the trailer's count byte, which is there even
    // without text; "note" adds its 4 characters to it.
    const Case cases[] = {
        {"v15 plain", 15, false, "", 0, 2 + 1 + 4 + 1 + 1},
        {"v30 plain", 30, false, "", 0, 4 + 1 + 4 + 1 + 1},
        {"v30 trailer", 30, false, "note", 0, 4 + 1 + 4 + 1 + 1 + 4},
        {"v30 extension", 30, true, "", 0, 4 + 1 + 4 + 1 + 4 + cells + 1 + 3 + 1},
        {"v15 fragment", 15, false, "", 100, 2 + 1 + 4 + 5 + 1 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileHeaderSpec spec = SmallSpec(c.version);
        spec.recordExtensions = c.extensions;
        spec.trailerText = c.trailer;
        spec.fragmentLimit = c.fragment;
        SsfWriter w(spec);
        w.AddUnit(0, 1234, true, Payload(150, 9));
        const auto bytes = w.Finish();
        const SsfHeader h = ParseHeader(bytes.data(), bytes.size());
        // The first record lies behind the preamble, the header container and the data-length
        // chunk.
        const std::size_t first = kPreambleSize + h.container.length + kDataLengthChunkSize;
        RecordHeader rh;
        ASSERT_EQ(ParseRecordHeader(bytes.data() + first, bytes.size() - first, c.version,
                                    h.videoInfo->CellMapBytes(), rh),
                  RecordStatus::kOk);
        EXPECT_EQ(rh.headerSize, c.expectedHeader);
        EXPECT_EQ(rh.time_ms, 1234u);
        EXPECT_TRUE(rh.keyFrame);
        EXPECT_EQ(rh.stream, 0);
        EXPECT_EQ(rh.fragmented, c.fragment != 0);
        // With a limit of 100 the 150-byte unit becomes parts of 100 and 50 bytes. `total` counts
        // the headers of both parts too: 2 x 14 + 150 = 178.
        if (c.fragment != 0) {
            EXPECT_EQ(rh.partCount, 2);
            EXPECT_EQ(rh.partNumber, 1);
            EXPECT_EQ(rh.payloadSize, 100u);
            EXPECT_EQ(rh.total, 2 * c.expectedHeader + 150);
        } else {
            EXPECT_EQ(rh.payloadSize, 150u);
            EXPECT_EQ(rh.length, c.expectedHeader + 150);
        }
        if (c.extensions) {
            EXPECT_EQ(rh.extensionCellMapFlag, 1);
            EXPECT_EQ(rh.cellMapSize, cells);
        }
    }
}

TEST(RecordHeader, LengthsThatCannotHoldTheirHeader) {
    // v30 record: length 6 cannot even hold flags and time.
    std::vector<std::uint8_t> rec = {6, 0, 0, 0, 0x80, 1, 2};
    // Flags and time end at byte 4 + 1 + 4 = 9, beyond the length of 6. That is corrupt and not
    // truncated, since no further bytes could make the record valid.
    RecordHeader rh;
    EXPECT_EQ(ParseRecordHeader(rec.data(), rec.size(), 30, 0, rh), RecordStatus::kCorrupt);
    // Trailer text count running past the announced length.
    rec = {12, 0, 0, 0, 0x00, 0, 0, 0, 0, 0, 200, 1};
    // The plain header takes 11 of the 12 announced bytes. The count at byte 10 asks for 200 bytes
    // of text where one is left.
    EXPECT_EQ(ParseRecordHeader(rec.data(), rec.size(), 30, 0, rh), RecordStatus::kCorrupt);
    // The announced length is longer than what is there.
    rec = {40, 0, 0x00, 0, 0, 0, 0, 0, 0, 1, 2};
    EXPECT_EQ(ParseRecordHeader(rec.data(), rec.size(), 15, 0, rh), RecordStatus::kTruncated);
    // The header is filled in even though the payload is cut: 40 announced bytes less the 9-byte
    // version 15 header leave 31.
    EXPECT_EQ(rh.payloadSize, 31u);
}

// RecordHead reads just the leading fields, so both parsers are run over the same bytes and must
// agree wherever they overlap.
TEST(RecordHead, AgreesWithTheWholeHeaderOnEveryRecord) {
    for (int version : {15, 30}) {
        SCOPED_TRACE(version);
        FileHeaderSpec spec = SmallSpec(version);
        spec.fragmentLimit = 120;  // the 300- and 320-byte units come in parts
        SsfWriter w(spec);
        AddSampleUnits(w);
        const auto bytes = w.Finish();
        const SsfHeader h = ParseHeader(bytes.data(), bytes.size());
        std::size_t pos = kPreambleSize + h.container.length + kDataLengthChunkSize;
        int fragmentedParts = 0;
        while (pos < bytes.size()) {
            RecordHeader whole;
            ASSERT_EQ(ParseRecordHeader(bytes.data() + pos, bytes.size() - pos, version, 0, whole),
                      RecordStatus::kOk);
            RecordHead head;
            ASSERT_TRUE(ParseRecordHead(bytes.data() + pos, bytes.size() - pos, version, head));
            EXPECT_EQ(head.length, whole.length);
            EXPECT_EQ(head.flags, whole.flags);
            EXPECT_EQ(head.keyFrame, whole.keyFrame);
            EXPECT_EQ(head.fragmented, whole.fragmented);
            EXPECT_EQ(head.stream, whole.stream);
            EXPECT_EQ(head.time_ms, whole.time_ms);
            EXPECT_EQ(head.partCount, whole.partCount);
            EXPECT_EQ(head.size, RecordHeadSize(version));
            if (whole.fragmented) ++fragmentedParts;
            // The length covers header and payload, so it leads to the next record; a wrong one
            // would make the following parse fail.
            pos += whole.length;
        }
        // Guards the test itself: without fragmented records the part counts would have been
        // compared only where there are none.
        EXPECT_GT(fragmentedParts, 0);
    }
}

TEST(RecordHead, ShortBytesAndTheEndMarks) {
    // v30: 4-byte length, flags 0xC3 (key, fragmented, stream 3), time 0x01020304, parts 0x20.
    const std::vector<std::uint8_t> wide = {40, 0, 0, 0, 0xC3, 4, 3, 2, 1, 0x21};
    // The same head with a 2-byte length, which makes it 7 bytes long instead of 9.
    const std::vector<std::uint8_t> narrow = {40, 0, 0xC3, 4, 3, 2, 1, 0x21};
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>* bytes;
        int version;
        std::size_t available;
        bool parsed;
        std::uint8_t partCount;
    };
    // The parts byte lies behind the head proper. If it is not available the head still parses and
    // still says that it is fragmented, but its part count is 0; a caller that needs the count
    // must offer one byte more. The byte 0x21 gives a count of 2.
    const Case cases[] = {
        {"v30 with the parts byte", &wide, 30, 10, true, 2},
        {"v30 head only: no parts byte", &wide, 30, 9, true, 0},
        {"v30 one byte short", &wide, 30, 8, false, 0},
        {"v15 with the parts byte", &narrow, 15, 8, true, 2},
        {"v15 head only", &narrow, 15, 7, true, 0},
        {"v15 one byte short", &narrow, 15, 6, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordHead head;
        // A value that no case expects, so that a failed parse has to clear the field and cannot
        // pass by leaving it alone.
        head.length = 99;
        ASSERT_EQ(ParseRecordHead(c.bytes->data(), c.available, c.version, head), c.parsed);
        EXPECT_EQ(head.partCount, c.partCount);
        if (!c.parsed) {
            EXPECT_EQ(head.length, 0u);  // nothing of a head that is not there
            continue;
        }
        EXPECT_EQ(head.length, 40u);
        EXPECT_TRUE(head.keyFrame);
        EXPECT_TRUE(head.fragmented);
        EXPECT_EQ(head.stream, 3);
        EXPECT_EQ(head.time_ms, 0x01020304u);
    }
    // The word where a record's length would stand also marks the end of the records, either as
    // zero or as the tag of the index block.
    EXPECT_TRUE(EndsRecords(0));
    EXPECT_TRUE(EndsRecords(kTagIndexBlock));
    EXPECT_FALSE(EndsRecords(0x10000));  // a 64 KiB record, not a tag
}

TEST(Reader, Version15And30GiveTheSameRecords) {
    TempDir dir;
    std::vector<ReadUnit> units[2];
    int i = 0;
    for (int version : {15, 30}) {
        SsfWriter w(SmallSpec(version));
        AddSampleUnits(w);
        const auto path = dir.Write("v" + std::to_string(version) + ".ssf", w.Finish());
        std::string error;
        units[i++] = ReadAllRecords(path, &error);
        EXPECT_EQ(error, "");
    }
    EXPECT_EQ(units[0].size(), 6u);
    EXPECT_EQ(units[0], units[1]);
    // The sequential reader hands out streams it has no use for; picking streams is left to its
    // callers.
    EXPECT_EQ(units[0][4].stream, 7);
}

TEST(Reader, RecordsAcrossReadAheadRefillsComeOutWhole) {
    // Records of odd sizes straddle the 256 KiB read-ahead refills; one is larger than the
    // read-ahead buffer and is read past it.
    TempDir dir;
    // Sixty payloads grow from 9000 to 11183 bytes, and one of 300000, larger than the 262144-byte
    // buffer, is put in the middle. With thirty records on either side, the reader must also carry
    // on correctly after the large one.
    SsfWriter w(SmallSpec(30));
    std::vector<std::vector<std::uint8_t>> payloads;
    for (int i = 0; i < 60; ++i) payloads.push_back(Payload(9000 + 37 * i, 1 + i));
    payloads.insert(payloads.begin() + 30, Payload(300000, 77));
    std::uint32_t t = 0;
    for (const auto& p : payloads) w.AddUnit(0, t += 40, true, p);
    const auto path = dir.Write("big.ssf", w.Finish());
    std::string error;
    const auto units = ReadAllRecords(path, &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(units.size(), payloads.size());
    for (std::size_t i = 0; i < units.size(); ++i) EXPECT_EQ(units[i].payload, payloads[i]) << i;
}

TEST(Reader, DataLengthBoundsTheRecordsAndZeroRunsToTheEnd) {
    TempDir dir;
    struct Case {
        const char* name;
        int version;
        bool dataLengthKnown;
        bool embedded;
    };
    const Case cases[] = {
        {"D set, index after it", 30, true, true},
        {"D zero, v30 stops at the index mark", 30, false, true},
        {"D zero, v15 stops at the index mark", 15, false, true},
        {"D zero, no index: end of file", 30, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileHeaderSpec spec = SmallSpec(c.version);
        // When the length is not known the file holds zero there, and the reader has to find the
        // end by itself.
        spec.dataLengthKnown = c.dataLengthKnown;
        spec.index = c.embedded ? ssfgen::IndexPlacement::kEmbedded : ssfgen::IndexPlacement::kNone;
        SsfWriter w(spec);
        AddSampleUnits(w);
        const auto path = dir.Write("f.ssf", w.Finish());
        std::string error;
        const auto units = ReadAllRecords(path, &error);
        EXPECT_EQ(error, "");
        // One record more would mean that the index was taken for a record; one fewer, that the
        // reader stopped early.
        EXPECT_EQ(units.size(), 6u);
    }
}

TEST(Reader, EmbeddedIndexPointsAtKeyFrameRecords) {
    FileHeaderSpec spec = SmallSpec(30);
    spec.index = ssfgen::IndexPlacement::kEmbedded;
    // Splits both key frames, of 300 and 250 bytes, into three parts, yet the index must keep one
    // entry for each frame.
    spec.fragmentLimit = 100;
    SsfWriter w(spec);
    AddSampleUnits(w);
    const auto bytes = w.Finish();
    const SsfHeader h = ParseHeader(bytes.data(), bytes.size());
    ASSERT_TRUE(h.indexPointer);
    const std::uint32_t at = h.indexPointer->offset;
    ASSERT_GT(at, 0u);
    ASSERT_EQ(LoadU32(bytes.data() + at), kTagIndexBlock);
    // The count stands at byte 8 of the block and the entries start at byte 10. Each takes 8
    // bytes, a record's offset from the start of the file and then its time, so the second entry
    // has them at bytes 18 and 22.
    const std::uint16_t count = LoadU16(bytes.data() + at + 8);
    ASSERT_EQ(count, 2);
    const std::uint32_t times[] = {0, 133};
    for (int i = 0; i < count; ++i) {
        const std::uint32_t offset = LoadU32(bytes.data() + at + 10 + 8 * i);
        RecordHeader rh;
        ASSERT_EQ(ParseRecordHeader(bytes.data() + offset, bytes.size() - offset, 30, 0, rh),
                  RecordStatus::kOk);
        EXPECT_TRUE(rh.keyFrame);
        EXPECT_EQ(rh.partNumber, 1);  // the first part of the fragmented key frame
        EXPECT_EQ(rh.time_ms, times[i]);
        EXPECT_EQ(LoadU32(bytes.data() + at + 14 + 8 * i), times[i]);
    }
}

TEST(Fragments, ThreePartsMakeOneFrameWithTheFirstPartsTime) {
    TempDir dir;
    FileHeaderSpec spec = SmallSpec(30);
    spec.fragmentLimit = 100;
    SsfWriter w(spec);
    // Comes in parts of 100, 100 and 50 bytes.
    const auto frame = Payload(250, 11);
    w.AddUnit(0, 500, true, frame);
    const auto path = dir.Write("frag.ssf", w.Finish());

    RecordReader reader;
    ASSERT_TRUE(reader.Open(path));
    FragmentAssembler assembler;
    Record r;
    int parts = 0;
    std::optional<AssembledFrame> done;
    while (reader.Next(r) == ReadResult::kRecord) {
        ++parts;
        ASSERT_TRUE(r.header.fragmented);
        EXPECT_EQ(r.header.partCount, 3);
        // Looked at before each Add, so a frame that is handed out ahead of the third part is
        // caught here.
        EXPECT_FALSE(done.has_value()) << "completed before the last part";
        done = assembler.Add(r.header, r.Payload());
    }
    EXPECT_EQ(parts, 3);
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->payload, frame);
    EXPECT_EQ(done->time_ms, 500u);
    EXPECT_TRUE(done->keyFrame);
}

TEST(Fragments, OverflowingPartsDropTheFrame) {
    RecordHeader first;
    // Only sizes tell the parts apart in this test. A part counts with its header, so this one
    // uses 15 + 10 = 25 of the 40 bytes in `total`, and the frame is complete when the sum reaches
    // 40.
    first.fragmented = true;
    first.headerSize = 15;
    first.payloadSize = 10;
    first.total = 40;  // one more part of up to 15 bytes fits
    std::vector<std::uint8_t> p(20, 1);
    FragmentAssembler a;
    EXPECT_FALSE(a.Add(first, p.data()));
    RecordHeader second = first;
    second.payloadSize = 11;  // 15 + 10 + 15 + 11 > 40
    EXPECT_FALSE(a.Add(second, p.data()));
    // The overflow must also forget the part already taken; otherwise the next frame would be
    // added to its remains.
    EXPECT_FALSE(a.InProgress());
    // A fresh frame starts cleanly afterwards: 25 bytes now, a last part of 15 completes it.
    EXPECT_FALSE(a.Add(first, p.data()));
    RecordHeader last = first;
    // A part without payload still brings its 15 header bytes, 25 + 15 = 40, so it completes the
    // frame with the first part's 10 bytes.
    last.payloadSize = 0;
    const auto frame = a.Add(last, p.data());
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->payload.size(), 10u);
}

TEST(CssfFile, ErrorsCarryTheSystemsTexts) {
    TempDir dir;
    BackupFile f;
    EXPECT_FALSE(f.Open(dir / "missing.ssf"));
    EXPECT_EQ(f.ErrorText(), "File not found !");
    EXPECT_EQ(f.SystemError(), ENOENT);
    // A directory exists, so it gives the general opening failure and not the text for a missing
    // file. The same object is opened again after each failure, which has to work without any
    // reset.
    EXPECT_FALSE(f.Open(dir.Path()));
    EXPECT_EQ(f.ErrorText(), "File opening failure !");
    EXPECT_EQ(f.SystemError(), EISDIR);

    auto bytes = SsfWriter(SmallSpec(30)).Finish();
    // Open does not look at the contents: it succeeds on this file, and the damage shows only in
    // ReadHeader, which returns 0.
    StoreU32(bytes.data() + kContainerHeadOffset, 0x12345678);
    ASSERT_TRUE(f.Open(dir.Write("bad.ssf", bytes)));
    std::vector<std::uint8_t> buf;
    EXPECT_EQ(f.ReadHeader(buf), 0u);
    EXPECT_EQ(f.ErrorText(), "File header corrupted\n");

    // A caller buffer too small for the header is refused, not overrun.
    const auto good = SsfWriter(SmallSpec(30)).Finish();
    ASSERT_TRUE(f.Open(dir.Write("good.ssf", good)));
    std::vector<std::uint8_t> small(64);
    EXPECT_EQ(f.ReadHeader(small.data(), small.size()), 0u);
}

// The calls follow the layout of the file, each going on where the one before it stopped: Open,
// ReadHeader, ReadDataLength, then ReadRecord until the end.
TEST(CssfFile, ReadsHeaderDataLengthAndRecordsInOrder) {
    TempDir dir;
    SsfWriter w(SmallSpec(15));
    AddSampleUnits(w);
    const auto bytes = w.Finish();
    BackupFile f;
    ASSERT_TRUE(f.Open(dir.Write("f.ssf", bytes)));
    std::vector<std::uint8_t> header;
    const std::uint32_t l = f.ReadHeader(header);
    ASSERT_GT(l, 8u);
    // The returned length leaves out the 32-byte preamble in front of it.
    EXPECT_EQ(f.Position(), static_cast<std::int64_t>(32 + l));
    ASSERT_TRUE(f.ReadDataLength());
    const std::int64_t d = f.DataLength();
    ASSERT_GT(d, 0);
    std::int64_t consumed = 0;
    int records = 0;
    std::vector<std::uint8_t> rec;
    std::uint32_t n = 0;
    ReadResult read;
    while ((read = f.ReadRecord(rec, 15, n)) == ReadResult::kRecord) {
        // `n` is the length of the whole record, header included, as stored in its first two bytes
        // in version 15. That is why the sum of all of them must equal the data length below.
        EXPECT_EQ(LoadU16(rec.data()), n);
        consumed += n;
        ++records;
    }
    EXPECT_EQ(read, ReadResult::kEnd);
    EXPECT_EQ(records, 6);
    EXPECT_EQ(consumed, d);
    // The caller-buffer form refuses a record larger than the buffer.
    ASSERT_TRUE(f.Open(dir / "f.ssf"));
    ASSERT_GT(f.ReadHeader(header), 0u);
    ASSERT_TRUE(f.ReadDataLength());
    // Far smaller than the first record, whose payload alone has 300 bytes. The file was opened
    // again to be back at that record.
    std::uint8_t tiny[16];
    EXPECT_EQ(f.ReadRecord(tiny, sizeof tiny, 15, n), ReadResult::kError);
}

TEST(Truncation, EveryCutGivesTheDocumentedResult) {
    TempDir dir;
    FileHeaderSpec spec = SmallSpec(30);
    // Without a stated data length the reader goes on to the end of the file, so a cut exactly
    // between two records cannot be told from a complete file.
    spec.dataLengthKnown = false;
    spec.fragmentLimit = 120;
    SsfWriter w(spec);
    AddSampleUnits(w);
    const auto bytes = w.Finish();
    const SsfHeader h = ParseHeader(bytes.data(), bytes.size());
    const std::size_t first = kPreambleSize + h.container.length + kDataLengthChunkSize;
    // Holds the start of the first record and the end of each one, in rising order as the two
    // binary searches below require.
    std::vector<std::size_t> boundaries = {first};
    for (std::size_t pos = first; pos < bytes.size();) {
        pos += LoadU32(bytes.data() + pos);
        boundaries.push_back(pos);
    }
    ASSERT_EQ(boundaries.back(), bytes.size());

    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        const auto path =
            dir.Write("cut.ssf", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut));
        std::string error;
        const auto units = ReadAllRecords(path, &error);
        if (cut < first) {
            // The header or the data-length chunk is incomplete.
            EXPECT_EQ(error, "File header corrupted\n") << cut;
            continue;
        }
        // The number of records that lie wholly before the cut. A cut at boundaries[2] gives
        // upper_bound index 3, less 1 is 2 records; one byte earlier gives 1. A cut at `first`
        // gives 0 records and no error.
        const auto whole = static_cast<std::size_t>(
            std::upper_bound(boundaries.begin(), boundaries.end(), cut) - boundaries.begin() - 1);
        EXPECT_EQ(units.size(), whole) << cut;
        const bool atBoundary = std::binary_search(boundaries.begin(), boundaries.end(), cut);
        // A cut inside a record is an error, but the whole records before it have still been
        // handed out.
        EXPECT_EQ(error, atBoundary ? "" : "File Reading Error 2") << cut;
    }
}

TEST(Summary, CountsRecordsByStreamAndKeyFrames) {
    TempDir dir;
    SsfWriter w(SmallSpec(30));
    AddSampleUnits(w);
    const auto path = dir.Write("s.ssf", w.Finish());
    FileSummary s;
    std::string error;
    ASSERT_TRUE(SummarizeFile(path, s, error));
    // Records are counted, not frames; they equal the six units here because SmallSpec sets no
    // fragment limit. The four stream counts below, 3 + 1 + 1 + 1, must add up to this number,
    // with stream 7 falling under the others.
    EXPECT_EQ(s.records, 6u);
    EXPECT_EQ(s.keyFrames, 2u);
    EXPECT_EQ(s.videoRecords, 3u);
    EXPECT_EQ(s.audioRecords, 1u);
    EXPECT_EQ(s.posRecords, 1u);
    EXPECT_EQ(s.otherRecords, 1u);
    EXPECT_EQ(s.lastTime_ms, 133u);
    EXPECT_TRUE(s.readError.empty());
}

}  // namespace
}  // namespace tarnwell::ssf
