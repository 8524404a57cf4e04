// The file a muxer writes through a thread of its own: the bytes land where the muxer put them,
// in the order it wrote them (a head written over at the end wins), however far the writing
// thread lags; and a write the file system refuses fails the muxer's next write and the finish.

#include "export/matroska/queued_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avio.h>
}

#include "support/temp_dir.h"

namespace tarnwell::matroska {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(QueuedOutput, WritesLandAtTheirOffsetsInTheOrderGiven) {
    test::TempDir dir;
    const auto path = dir / "out.bin";
    QueuedOutput out;
    std::string error;
    ASSERT_TRUE(out.Open(path, error)) << error;
    AVIOContext* io = out.Context();
    // A head, then more than many buffers' worth of body, then the head again and a tail: as
    // the Matroska muxer writes.
    Bytes expected;
    const Bytes head(900, 0x11);
    avio_write(io, head.data(), static_cast<int>(head.size()));
    expected.insert(expected.end(), head.begin(), head.end());
    for (int i = 0; i < 40 * 1024; ++i) {
        Bytes block(1000);
        for (std::size_t k = 0; k < block.size(); ++k)
            block[k] = static_cast<std::uint8_t>(i * 7 + k);
        avio_write(io, block.data(), static_cast<int>(block.size()));
        expected.insert(expected.end(), block.begin(), block.end());
    }
    const Bytes tail(5000, 0x33);
    avio_write(io, tail.data(), static_cast<int>(tail.size()));
    expected.insert(expected.end(), tail.begin(), tail.end());
    const std::int64_t end = avio_tell(io);
    EXPECT_EQ(end, static_cast<std::int64_t>(expected.size()));
    avio_flush(io);
    EXPECT_EQ(avio_size(io), end);
    // The head written over twice: the last one wins.
    for (std::uint8_t fill : {0x22, 0x44}) {
        ASSERT_EQ(avio_seek(io, 44, SEEK_SET), 44);
        const Bytes again(860, fill);
        avio_write(io, again.data(), static_cast<int>(again.size()));
        std::fill(expected.begin() + 44, expected.begin() + 904, fill);
    }
    ASSERT_EQ(avio_seek(io, end, SEEK_SET), end);
    ASSERT_TRUE(out.Finish(error)) << error;
    EXPECT_EQ(test::ReadAll(path), expected);
}

TEST(QueuedOutput, AWriteTheFileSystemRefusesFailsTheFinish) {
    // /dev/full takes the open and refuses every write.
    QueuedOutput out;
    std::string error;
    ASSERT_TRUE(out.Open("/dev/full", error)) << error;
    const Bytes block(1 << 20, 0x55);
    for (int i = 0; i < 8; ++i)
        avio_write(out.Context(), block.data(), static_cast<int>(block.size()));
    EXPECT_FALSE(out.Finish(error));
    EXPECT_EQ(error, "No space left on device");
}

}  // namespace
}  // namespace tarnwell::matroska
