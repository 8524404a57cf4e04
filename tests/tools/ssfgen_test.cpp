// The generator's files are what every later test reads: they must hold real, decodable video,
// the audio and POS text asked for, and the folder layouts recorders write.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "media/audio/g711.h"
#include "ssf/format/bytes.h"
#include "ssf/format/file_summary.h"
#include "ssf/format/record_reader.h"
#include "ssf/format/stream_types.h"
#include "ssf/source/fragment_assembler.h"
#include "ssfgen/backup_set.h"
#include "ssfgen/content.h"
#include "support/temp_dir.h"

namespace tarnwell::ssfgen {
namespace {

using test::TempDir;

// An empty error means that the file opened and was read to its end. Tests check it before they
// trust the records.
struct ReadBack {
    ssf::SsfHeader header;
    std::vector<ssf::Record> records;
    std::string error;
};

// When opening fails, the header and records stay empty and just the error is set. After a read
// error the records that came before it are kept.
ReadBack Read(const std::filesystem::path& p) {
    ReadBack out;
    ssf::RecordReader reader;
    if (!reader.Open(p)) {
        out.error = reader.ErrorText();
        return out;
    }
    out.header = reader.Header();
    ssf::Record r;
    ssf::ReadResult res;
    while ((res = reader.Next(r)) == ssf::ReadResult::kRecord) out.records.push_back(r);
    // The loop also stops at the normal end of the file, which must leave the error empty, so the
    // last result is looked at once more.
    if (res == ssf::ReadResult::kError) out.error = reader.ErrorText();
    return out;
}

// Decodes whole frames with libavcodec and counts the pictures that come out.
int DecodePictures(AVCodecID id, const std::vector<std::vector<std::uint8_t>>& frames, int& width,
                   int& height) {
    const AVCodec* codec = avcodec_find_decoder(id);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    // Has to be set before avcodec_open2. A single thread avoids the extra output delay that frame
    // threading brings.
    ctx->thread_count = 1;
    EXPECT_EQ(avcodec_open2(ctx, codec, nullptr), 0);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* pic = av_frame_alloc();
    int pictures = 0;
    // Takes pictures until the decoder returns non-zero, which means either that it wants more
    // input or that it is finished, so the same lambda serves during and after feeding. Width and
    // height end up as those of the last picture and stay untouched if none comes out.
    auto drain = [&] {
        while (avcodec_receive_frame(ctx, pic) == 0) {
            ++pictures;
            width = pic->width;
            height = pic->height;
        }
    };
    for (const auto& f : frames) {
        // libavcodec may read past the end of the data, so each frame is copied in front of zeroed
        // padding, and the packet size leaves that padding out. The packet is not reference
        // counted, so the decoder makes its own copy and the buffer can go at the end of the
        // iteration.
        std::vector<std::uint8_t> padded(f.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        std::copy(f.begin(), f.end(), padded.begin());
        pkt->data = padded.data();
        pkt->size = static_cast<int>(f.size());
        EXPECT_EQ(avcodec_send_packet(ctx, pkt), 0);
        drain();
    }
    // A null packet tells the decoder that the input is over. Pictures held back for reordering
    // come out just after this, and without it the count would fall short.
    avcodec_send_packet(ctx, nullptr);
    drain();
    av_frame_free(&pic);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return pictures;
}

TEST(Ssfgen, VideoOfEveryCodecDecodesWithKeyFramesAtTheGop) {
    struct Case {
        VideoCodec codec;
        AVCodecID id;
        ssf::CodecId expected;
        int width, height, gop;
        PictureContent content = PictureContent::kGradient;
    };
    // The sizes run up to 1920x1080, so that some frames outgrow one record of the old version and
    // have to be split. The key-frame distances differ so that a fixed one would be noticed.
    const Case cases[] = {
        {VideoCodec::kH264, AV_CODEC_ID_H264, ssf::kCodecH264, 352, 288, 5},
        {VideoCodec::kH264, AV_CODEC_ID_H264, ssf::kCodecH264, 704, 480, 5,
         PictureContent::kCamera},
        {VideoCodec::kH264, AV_CODEC_ID_H264, ssf::kCodecH264, 1920, 1080, 4},
        {VideoCodec::kMpeg4, AV_CODEC_ID_MPEG4, ssf::kCodecMpeg4, 704, 240, 6},
        {VideoCodec::kMjpeg, AV_CODEC_ID_MJPEG, ssf::kCodecMjpeg, 352, 288, 3},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        FileHeaderSpec header;
        header.version = 15;  // 2-byte lengths: big frames must be fragmented to fit
        ContentSpec content;
        content.video = VideoEncoderSpec{c.codec, c.width, c.height, 10, c.gop, 3, 0, c.content};
        // 1200 ms at 10 pictures per second gives the 12 frames expected below, 100 ms apart.
        content.duration_ms = 1200;
        const auto f = GenerateFile(dir / "v.ssf", header, content);
        const ReadBack rb = Read(f.path);
        ASSERT_EQ(rb.error, "");
        ASSERT_TRUE(rb.header.videoInfo);
        EXPECT_EQ(ssf::VideoCodecFromGuid(rb.header.videoInfo->guid), c.expected);
        EXPECT_EQ(rb.header.videoInfo->width, c.width);

        std::vector<std::vector<std::uint8_t>> frames;
        std::vector<std::uint32_t> keyTimes;
        ssf::FragmentAssembler assembler;
        for (const auto& r : rb.records) {
            std::vector<std::uint8_t> payload(r.Payload(), r.Payload() + r.header.payloadSize);
            bool key = r.header.keyFrame;
            std::uint32_t time = r.header.time_ms;
            if (r.header.fragmented) {
                auto whole = assembler.Add(r.header, r.Payload());
                // The assembler returns nothing until the last part has arrived, so one entry is
                // added per frame, not per record. Key flag and time are then taken from the
                // joined frame.
                if (!whole) continue;
                payload = std::move(whole->payload);
                key = whole->keyFrame;
                time = whole->time_ms;
            }
            if (key) keyTimes.push_back(time);
            frames.push_back(std::move(payload));
        }
        ASSERT_EQ(frames.size(), 12u);
        std::vector<std::uint32_t> expectedKeys;
        // Motion JPEG has only key frames.
        const int step = c.codec == VideoCodec::kMjpeg ? 1 : c.gop;
        // A distance of 5 gives 0, 500 and 1000 ms, and one of 4 gives 0, 400 and 800. With a step
        // of 1 all 12 times are expected.
        for (int i = 0; i < 12; i += step)
            expectedKeys.push_back(static_cast<std::uint32_t>(i * 100));
        EXPECT_EQ(keyTimes, expectedKeys);
        // The generator's own list of key frames must agree with what was read back, since the
        // index files are checked against that list.
        EXPECT_EQ(f.keyFrames.size(), expectedKeys.size());

        int w = 0, h = 0;
        EXPECT_EQ(DecodePictures(c.id, frames, w, h), 12);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        if (c.codec == VideoCodec::kH264) {
            // Annex B with the parameter sets in front of every key frame.
            const auto& k = frames[static_cast<std::size_t>(c.gop)];
            ASSERT_GE(k.size(), 5u);
            EXPECT_EQ(k[0] | k[1] | k[2], 0);
            EXPECT_EQ(k[3], 1);
            // The low five bits of the byte after the start code are the NAL unit type, and 7 is a
            // sequence parameter set.
            EXPECT_EQ(k[4] & 0x1F, 7);
            // A fresh decoder starts at the second key frame and sees nothing earlier, so it
            // succeeds only if the parameter sets are repeated there. With a distance of 5, 7 of
            // the 12 pictures remain.
            int decodedFromSecondKey = DecodePictures(
                c.id, std::vector<std::vector<std::uint8_t>>(frames.begin() + c.gop, frames.end()),
                w, h);
            EXPECT_EQ(decodedFromSecondKey, 12 - c.gop);
        }
    }
}

TEST(Ssfgen, AudioPosAndOtherStreamsAreRecordedInTimeOrder) {
    TempDir dir;
    FileHeaderSpec header;
    ContentSpec content;
    content.video = VideoEncoderSpec{VideoCodec::kH264, 176, 144, 5, 5, 1};
    content.duration_ms = 2000;
    content.audio = AudioCodec::kAlaw;
    content.posEvery_ms = 500;
    content.otherStreamEvery_ms = 1000;
    content.seed = 4;
    const auto f = GenerateFile(dir / "a.ssf", header, content);
    const ReadBack rb = Read(f.path);
    ASSERT_EQ(rb.error, "");
    ASSERT_TRUE(rb.header.audioInfo);
    EXPECT_EQ(ssf::AudioCodecFromGuid(rb.header.audioInfo->guid), ssf::kCodecG711Alaw);
    EXPECT_EQ(rb.header.audioInfo->Rate_hz(), 8000u);

    std::map<int, int> perStream;
    std::uint32_t last = 0;
    std::vector<std::int16_t> expected;
    for (const auto& r : rb.records) {
        ++perStream[r.header.stream];
        // Equal times are allowed, because records of different streams can start at the same
        // moment.
        EXPECT_GE(r.header.time_ms, last);
        last = r.header.time_ms;
        if (r.header.stream == 1) {
            // At 8000 Hz there are 8 samples per millisecond, so a record at 40 ms starts at
            // sample 320. A-law uses one byte per sample, which makes the payload size the sample
            // count. The 4 has to match content.seed.
            SynthesizeAudio(4, r.header.time_ms * 8, r.header.payloadSize, expected);
            for (std::uint32_t i = 0; i < r.header.payloadSize; ++i) {
                const int decoded = media::g711::AlawToLinear(r.Payload()[i]);
                // A-law keeps about 4 significant bits beyond the segment.
                EXPECT_NEAR(decoded, expected[i], 16 + std::abs(expected[i]) / 16) << i;
            }
        }
        if (r.header.stream == 2) {
            // The text depends just on seed and time, so it can be rebuilt here from the record's
            // own time stamp.
            EXPECT_EQ(std::string(r.Payload(), r.Payload() + r.header.payloadSize),
                      PosText(4, r.header.time_ms));
        }
    }
    // In 2000 ms there are 10 pictures at 5 per second, 50 audio records of 40 ms, 4 POS texts at
    // 500 ms and 2 records of the other stream at 1000 ms.
    EXPECT_EQ(perStream[0], 10);
    EXPECT_EQ(perStream[1], 50);
    EXPECT_EQ(perStream[2], 4);
    EXPECT_EQ(perStream[7], 2);
}

// With B-frames the frames are stored in coding order, each record stamped with the time of the
// picture it codes: every picture's time once, not in file order, and every picture decodes.
TEST(Ssfgen, BFramesStoredInCodingOrderWithTheirPicturesTimes) {
    for (int bFrames : {1, 2}) {
        SCOPED_TRACE(bFrames);
        TempDir dir;
        ContentSpec content;
        content.video = VideoEncoderSpec{VideoCodec::kH264, 176, 144, 10, 10, 3, bFrames};
        content.duration_ms = 2000;
        const auto f = GenerateFile(dir / "b.ssf", FileHeaderSpec{}, content);
        const ReadBack rb = Read(f.path);
        ASSERT_EQ(rb.error, "");
        std::vector<std::uint32_t> times, keyTimes;
        std::vector<std::vector<std::uint8_t>> frames;
        for (const auto& r : rb.records) {
            times.push_back(r.header.time_ms);
            if (r.header.keyFrame) keyTimes.push_back(r.header.time_ms);
            // Each record is taken as a whole frame without an assembler, which holds because
            // pictures of 176x144 are small enough for one record.
            frames.emplace_back(r.Payload(), r.Payload() + r.header.payloadSize);
        }
        // Has to come before the sort. If the times were already rising, no picture would have
        // been reordered and the test would not exercise B-frames.
        EXPECT_FALSE(std::is_sorted(times.begin(), times.end()));
        std::sort(times.begin(), times.end());
        std::vector<std::uint32_t> want;
        for (std::uint32_t i = 0; i < 20; ++i) want.push_back(i * 100);
        EXPECT_EQ(times, want);
        // The key times were not sorted, so this also checks that the key frames themselves are in
        // order in the file: 10 pictures at 10 per second put them 1000 ms apart.
        EXPECT_EQ(keyTimes, (std::vector<std::uint32_t>{0, 1000}));
        int w = 0, h = 0;
        // The frames are still in file order. The decoder needs coding order as input and does the
        // reordering itself.
        EXPECT_EQ(DecodePictures(AV_CODEC_ID_H264, frames, w, h), 20);
    }
}

TEST(Ssfgen, SameDescriptionSameBytes) {
    FileHeaderSpec header;
    ContentSpec content;
    content.video = VideoEncoderSpec{VideoCodec::kH264, 176, 144, 5, 5, 9};
    content.duration_ms = 1000;
    // Two separate runs must agree to the last byte, so nothing such as the clock or an unseeded
    // random value may enter a file. The changed seed below shows that the content does depend on
    // the description.
    const auto a = GenerateBytes(header, content);
    const auto b = GenerateBytes(header, content);
    EXPECT_EQ(a, b);
    content.video->seed = 10;
    EXPECT_NE(a, GenerateBytes(header, content));
}

TEST(Ssfgen, CompanionIndexFilesInEachForm) {
    TempDir dir;
    struct Case {
        IndexForm form;
        const char* ext;
        std::size_t head;
        std::size_t entry;
    };
    // The columns are the bytes in front of the first entry and the size of one entry.
    const Case cases[] = {{IndexForm::kInx, "inx", 0, 8},
                          {IndexForm::kInxWithHead, "inx", 10, 8},
                          {IndexForm::kIdx, "idx", 294, 16}};
    for (const Case& c : cases) {
        FileHeaderSpec header;
        ContentSpec content;
        // 4 pictures per second for one second, each a key frame, put entries at 0, 250, 500 and
        // 750 ms.
        content.video = VideoEncoderSpec{VideoCodec::kMjpeg, 64, 48, 4, 1, 1};
        content.duration_ms = 1000;
        content.index = c.form;
        const auto path = dir / "x.ssf";
        const auto f = GenerateFile(path, header, content);
        ASSERT_EQ(f.keyFrames.size(), 4u);
        const auto bytes = test::ReadAll(CompanionPath(path, c.ext));
        // For four entries this gives 32 bytes for the bare form, 42 with a head and 358 for idx.
        ASSERT_EQ(bytes.size(), c.head + 4 * c.entry) << c.ext;
        if (c.form == IndexForm::kInxWithHead) {
            EXPECT_EQ(ssf::LoadU32(bytes.data()), 0xFFFA0000u);
        }
        if (c.form == IndexForm::kIdx) {
            EXPECT_EQ(ssf::LoadU16(bytes.data() + 8), 4);
        }
        // The last of the four entries is used, as a wrong head or entry size would show most
        // there. In each form an entry begins with the record's offset and then its time, 4 bytes
        // each.
        const std::uint8_t* last = bytes.data() + c.head + 3 * c.entry;
        EXPECT_EQ(ssf::LoadU32(last), f.keyFrames[3].offset);
        EXPECT_EQ(ssf::LoadU32(last + 4), 750u);
        // The entry really is the start of that key frame's record.
        const auto ssf = test::ReadAll(path);
        // The top bit of the fifth byte of a record marks a key frame.
        EXPECT_EQ(ssf[f.keyFrames[3].offset + 4] & 0x80, 0x80);
        // Two of the cases write the same inx name, so the file is removed to keep the next case
        // from passing on an old one.
        std::filesystem::remove(CompanionPath(path, c.ext));
    }
}

TEST(Ssfgen, BackupSetsInEveryLayoutWithTheirRecordingIndex) {
    TempDir dir;
    const std::pair<SetLayout, std::filesystem::path> layouts[] = {
        {SetLayout::kArchiveData, "ArchiveData/20261216"},
        {SetLayout::kSiteData, "Site1/DATA/Cam1/20261216"},
        {SetLayout::kPlain, "Backup/20261216"},
    };
    for (const auto& [layout, rel] : layouts) {
        SetSpec spec;
        spec.layout = layout;
        spec.video = VideoEncoderSpec{VideoCodec::kMjpeg, 64, 48, 2, 2, 1};
        // The third segment starts 5 seconds into a minute and lasts 61 s, so that it ends at
        // 09:31:06, in the following minute.
        spec.segments = {{0, 9, 0, 0, 2000}, {1, 9, 0, 0, 2000}, {1, 9, 30, 5, 61000}};
        const GeneratedSet set = GenerateSet(dir.Path(), spec);
        EXPECT_EQ(set.dateFolder, dir.Path() / rel);
        for (const char* name : {"09000000.ssf", "09000001.ssf", "09300501.ssf"}) {
            EXPECT_TRUE(std::filesystem::exists(set.dateFolder / name)) << name;
        }
        const auto rdx = test::ReadAll(set.dateFolder / "20261216.rdx");
        // An 8-byte head is followed by 1680 bytes per channel: 240 and then 1440, one for each
        // minute of the day. The length stored at offset 4 leaves out the head.
        ASSERT_EQ(rdx.size(), 8u + 2 * 1680);
        EXPECT_EQ(ssf::LoadU32(rdx.data() + 4), 2u * 1680);
        // The data is not grouped by channel. The 240-byte blocks of both channels come first,
        // then the minute maps, so channel 1's map lies behind both blocks and the map of channel
        // 0.
        const std::uint8_t* ch1 = rdx.data() + 8 + 2 * 240 + 1440;
        // 09:00 is minute 540. The 2-second recording marks that minute and must not spill into
        // the next.
        EXPECT_EQ(ch1[9 * 60 + 0], 1);
        EXPECT_EQ(ch1[9 * 60 + 1], 0);
        EXPECT_EQ(ch1[9 * 60 + 30], 1);  // 09:30:05 for 61 s spans two minutes
        EXPECT_EQ(ch1[9 * 60 + 31], 1);
        EXPECT_EQ(ch1[9 * 60 + 32], 0);
        const ReadBack rb = Read(set.dateFolder / "09300501.ssf");
        // The start time in the file's own header has to agree with the one in its name, and so
        // does the channel.
        EXPECT_EQ(ssf::StartText(*rb.header.fileInfo), "2026-12-16 09:30:05");
        EXPECT_EQ(rb.header.fileInfo->channel, 1);
    }
}

TEST(Ssfgen, DemoSetHasFourChannelsTwoHoursAndAGap) {
    const SetSpec demo = DemoSetSpec();
    std::map<int, int> segmentsPerChannel;
    // The map gains an entry just for channels that occur, so its size is the number of different
    // channels.
    for (const Segment& s : demo.segments) ++segmentsPerChannel[s.channel];
    EXPECT_EQ(segmentsPerChannel.size(), 4u);
    EXPECT_EQ(segmentsPerChannel[2], 3);  // one hour split by a gap
    EXPECT_EQ(demo.video.width, 704);
    EXPECT_EQ(demo.video.height, 480);
    EXPECT_EQ(demo.video.fps, 15);
    EXPECT_EQ(demo.audioChannel, 0);
}

}  // namespace
}  // namespace tarnwell::ssfgen
