#include "ssf/source/recording_audio_sink.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarnwell::ssf {
namespace {

// The frame starts one byte into its block; the block is freed by Feed in either mode.
TEST(RecordingAudioSink, KeepsACopyOfTheFrameOrOnlyItsTimeAndLength) {
    using Keep = RecordingAudioSink::Keep;
    const struct {
        Keep keep;
        std::vector<std::uint8_t> bytes;
    } cases[] = {{Keep::kBytes, {0x11, 0x22, 0x33}}, {Keep::kTimeAndLength, {}}};
    for (const auto& c : cases) {
        RecordingAudioSink sink(c.keep);
        auto* block = new std::uint8_t[5]{0xEE, 0x11, 0x22, 0x33, 0xEE};
        sink.Feed(block, block + 1, 3, 40);
        ASSERT_EQ(sink.Frames().size(), 1u);
        EXPECT_EQ(sink.Frames()[0].time_ms, 40u);
        EXPECT_EQ(sink.Frames()[0].length, 3);
        EXPECT_EQ(sink.Frames()[0].bytes, c.bytes);
    }
}

}  // namespace
}  // namespace tarnwell::ssf
