// A field-pair recording: every frame is two records, the first and second field, each coded as
// its own H.264 stream; the second carries the parity bit the export pairs them by.

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "export/avi/export_worker.h"
#include "ssf/format/stream_types.h"
#include "ssfgen/ssf_writer.h"
#include "ssfgen/video_encoder.h"
#include "support/cli_runner.h"

namespace {

using namespace tarnwell;
using test::TempDir;

// An unregistered-data SEI in front of the field: byte 11 of the record's payload carries the
// parity in bit 4.
std::vector<std::uint8_t> WithParity(const std::vector<std::uint8_t>& field, bool second) {
    std::vector<std::uint8_t> out = {0, 0, 0, 1, 0x06, 0x05, 0x10};
    for (int i = 0; i < 16; ++i) out.push_back(static_cast<std::uint8_t>(0x20 + i));
    out[11] = second ? 0x10 : 0x00;
    out.push_back(0x80);
    out.insert(out.end(), field.begin(), field.end());
    return out;
}

// A recording of `frames` frames at 15 a second starting at 12:00:00, each two field records.
std::filesystem::path FieldPairRecording(const TempDir& dir, int frames) {
    ssfgen::VideoEncoderSpec spec{ssfgen::VideoCodec::kH264, 704, 240, 15, 15, 11};
    ssfgen::VideoEncoder first(spec);
    spec.seed = 12;
    ssfgen::VideoEncoder second(spec);
    ssfgen::FileHeaderSpec header;
    header.start = {2026, 5, 1, 12, 0, 0};
    header.video = ssfgen::VideoInfo{ssf::kGuidH264FieldPair, 0, 0, 704, 480, false};
    header.index = ssfgen::IndexPlacement::kEmbedded;
    ssfgen::SsfWriter w(header);
    for (int i = 0; i < frames; ++i) {
        const auto t = static_cast<std::uint32_t>(i * 1000 / 15);
        const auto a = first.Encode(i);
        const auto b = second.Encode(i);
        w.AddUnit(0, t, a.keyFrame, WithParity(a.data, false));
        w.AddUnit(0, t, b.keyFrame, WithParity(b.data, true));
    }
    const auto src = dir / "fields.ssf";
    ssfgen::WriteFileBytes(src, w.Finish());
    return src;
}

TEST(FieldPairExport, TwoFieldsMakeOneFullHeightFrame) {
    TempDir dir;
    const auto src = FieldPairRecording(dir, 30);

    const std::string target = (dir / "fields.avi").string();
    const auto r = test::RunTool(
        CLI_PATH, "export " + src.string() + " --start 12:00:00 --end 12:00:01 -o " + target, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto check = test::FfmpegDecodeAll(target, dir);
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.err, "");
    const auto probe = test::RunShell(
        "ffprobe -v error -count_frames -select_streams v -show_entries "
        "stream=codec_name,width,height,nb_read_frames -of compact " +
            target,
        dir);
    EXPECT_NE(probe.out.find("codec_name=mpeg4|width=704|height=480|nb_read_frames=30"),
              std::string::npos)
        << probe.out;
}

// The first field gives no picture, so the file is created with the second, on the encoding
// thread. When that fails the export stops there with the reason, instead of handing on every
// later frame as if it had been written.
TEST(FieldPairExport, AFileThatCannotBeCreatedEndsTheExportAtOnce) {
    TempDir dir;
    const auto src = FieldPairRecording(dir, 150);
    const auto target = dir / "missing-folder" / "fields.avi";

    avi::ExportRequest request;
    request.source = src;
    request.target = target;
    request.rangeEnd_ms = 9999;
    std::atomic<bool> cancel{false};
    const avi::ExportResult result = avi::RunExport(request, cancel);
    EXPECT_EQ(result.outcome, avi::ExportOutcome::kFailed);
    EXPECT_NE(result.error.find("cannot create"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(std::strerror(ENOENT)), std::string::npos) << result.error;
    // Of 300 field records, only those already on their way when the failure came.
    EXPECT_LT(result.videoFrames, 30u);

    const auto r = test::RunTool(
        CLI_PATH,
        "export " + src.string() + " --start 12:00:00 --end 12:00:09 -o " + target.string(), dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot create"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Convert Complete!"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(target.parent_path()));
}

}  // namespace
