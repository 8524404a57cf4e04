/*
 * Checks what an audio sink retains of the frames fed to it in each of its three modes, feeding
 * two identical frames per mode and comparing the count, time, length and bytes.
 */
#include "ssf/source/recording_audio_sink.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnwell::ssf {
namespace {

// The frame starts one byte into its block; the block is freed by Feed in every mode.
TEST(RecordingAudioSink, KeepsACopyOfTheFrameOnlyItsTimeAndLengthOrACount) {
    using Keep = RecordingAudioSink::Keep;
    const struct {
        Keep keep;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {Keep::kBytes, {0x11, 0x22, 0x33}}, {Keep::kTimeAndLength, {}}, {Keep::kCount, {}}};
    for (const auto& c : cases) {
        RecordingAudioSink sink(c.keep);
        for (int i = 0; i < 2; ++i) {
            // The 0xEE bytes on either side of the frame would show up in a copy with a wrong
            // start or length.
            auto* block = new std::uint8_t[5]{0xEE, 0x11, 0x22, 0x33, 0xEE};
            sink.Feed(block, block + 1, 3, 40);
        }
        EXPECT_EQ(sink.FrameCount(), 2u);
        // Counting stores no frames, so the checks on the first frame must be skipped.
        if (c.keep == Keep::kCount) {
            EXPECT_TRUE(sink.Frames().empty());
            continue;
        }
        ASSERT_EQ(sink.Frames().size(), 2u);
        EXPECT_EQ(sink.Frames()[0].time_ms, 40u);
        EXPECT_EQ(sink.Frames()[0].length, 3);
        EXPECT_EQ(sink.Frames()[0].bytes, c.bytes);
    }
}

}  // namespace
}  // namespace tarnwell::ssf
