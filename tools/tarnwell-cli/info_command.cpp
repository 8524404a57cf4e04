// tarnwell-cli info FILE [--json]

#include <cstdio>
#include <string>

#include "commands.h"
#include "file_args.h"
#include "help_text.h"
#include "json_writer.h"
#include "password_flags.h"
#include "ssf/format/codec_id.h"
#include "ssf/format/file_summary.h"
#include "ssf/format/stream_types.h"

namespace tarnwell::cli {
namespace {

// Gives 0 when the header has no file info, so a 0 can also mean that the duration is unknown.
std::uint32_t DurationOf(const ssf::FileSummary& s) {
    return s.header.fileInfo ? s.header.fileInfo->duration_ms : 0;
}

// Prints one object on one line. The same keys are written for every file; missing video, audio or
// read error becomes null, so a reader can rely on the keys. The summary must have its fileInfo,
// which is dereferenced without a test.
void PrintJson(const ssf::FileSummary& s, const PasswordFlags& password) {
    const ssf::FileInfoChunk& fi = *s.header.fileInfo;
    JsonWriter j;
    j.BeginObject();
    j.Key("version");
    j.Number(fi.version);
    j.Key("start");
    j.String(ssf::StartText(fi));
    j.Key("duration_ms");
    j.Number(DurationOf(s));
    j.Key("channel");
    j.Number(fi.channel);
    j.Key("title");
    j.String(fi.DisplayTitle());
    j.Key("encryption_mode");
    j.Number(fi.encryptionMode);
    j.Key("video");
    if (s.header.videoInfo) {
        const auto& v = *s.header.videoInfo;
        j.BeginObject();
        j.Key("codec");
        j.String(ssf::VideoCodecName(ssf::VideoCodecFromGuid(v.guid)));
        j.Key("guid");
        j.String(v.guid.ToString());
        j.Key("width");
        j.Number(v.width);
        j.Key("height");
        j.Number(v.height);
        j.Key("stream");
        j.Number(v.stream);
        j.EndObject();
    } else {
        j.Null();
    }
    j.Key("audio");
    if (s.header.audioInfo) {
        const auto& a = *s.header.audioInfo;
        j.BeginObject();
        j.Key("guid");
        j.String(a.guid.ToString());
        j.Key("rate");
        j.Number(a.Rate_hz());
        j.Key("channels");
        j.Number(a.channels);
        j.Key("stream");
        j.Number(a.stream);
        j.EndObject();
    } else {
        j.Null();
    }
    j.Key("index_offset");
    // 0 stands for no embedded index, whether the pointer is absent or holds 0; PrintText treats
    // both alike too.
    j.Number(s.header.indexPointer ? s.header.indexPointer->offset : 0);
    j.Key("data_length");
    j.Number(s.dataLength);
    j.Key("records");
    // The counts are cast because Number takes a signed 64-bit value.
    j.Number(static_cast<std::int64_t>(s.records));
    j.Key("key_frames");
    j.Number(static_cast<std::int64_t>(s.keyFrames));
    j.Key("password_required");
    j.Bool(password.required);
    j.Key("protected");
    j.Bool(password.isProtected);
    j.Key("read_error");
    if (s.readError.empty()) {
        j.Null();
    } else {
        j.String(s.readError);
    }
    j.EndObject();
    std::printf("%s\n", j.Text().c_str());
}

// The same facts as PrintJson for a human reader, plus the record counts by kind and the first and
// last times. It needs fileInfo as well.
void PrintText(const std::string& path, const ssf::FileSummary& s, const PasswordFlags& password) {
    const ssf::FileInfoChunk& fi = *s.header.fileInfo;
    std::printf("%s\n", path.c_str());
    // The braces widen a small integer to what %u expects, and would not compile if the field
    // became wider than unsigned.
    std::printf("  version      %u\n", unsigned{fi.version});
    std::printf("  start        %s\n", ssf::StartText(fi).c_str());
    const std::uint32_t d = DurationOf(s);
    // Minutes are not split into hours: 125500 ms prints as 02:05.500 and 3600000 ms as 60:00.000.
    std::printf("  duration     %u ms (%02u:%02u.%03u)\n", d, d / 60000, d / 1000 % 60, d % 1000);
    // The stored channel counts from 0 and the label from 1, so channel 0 is CH01.
    std::printf("  channel      %u (CH%02u)\n", unsigned{fi.channel}, fi.channel + 1u);
    std::printf("  title        %s\n", fi.DisplayTitle().c_str());
    std::printf("  encryption   0x%02X\n", unsigned{fi.encryptionMode});
    std::printf("  password     %s%s\n", password.required ? "asked for" : "not asked for",
                password.isProtected ? ", protected" : "");
    if (s.header.videoInfo) {
        const auto& v = *s.header.videoInfo;
        std::printf("  video        %s %ux%u, stream %u, %s\n",
                    ssf::VideoCodecName(ssf::VideoCodecFromGuid(v.guid)), unsigned{v.width},
                    unsigned{v.height}, unsigned{v.stream}, v.guid.ToString().c_str());
    } else {
        std::printf("  video        none\n");
    }
    if (s.header.audioInfo) {
        const auto& a = *s.header.audioInfo;
        std::printf("  audio        %u Hz, %u channel(s), stream %u, %s\n", a.Rate_hz(),
                    unsigned{a.channels}, unsigned{a.stream}, a.guid.ToString().c_str());
    } else {
        std::printf("  audio        none\n");
    }
    // The temporary string lives until the printf call is over, so its c_str() stays valid;
    // keeping that pointer in a variable first would leave it dangling.
    std::printf("  index        %s\n",
                s.header.indexPointer && s.header.indexPointer->offset != 0
                    ? ("embedded at " + std::to_string(s.header.indexPointer->offset)).c_str()
                    : "not embedded");
    std::printf("  data length  %u%s\n", s.dataLength, s.dataLength == 0 ? " (to the end)" : "");
    // The casts make the counters match %llu whatever integer type they have.
    std::printf(
        "  records      %llu (%llu key frames; %llu video, %llu audio, %llu POS, %llu other)\n",
        static_cast<unsigned long long>(s.records), static_cast<unsigned long long>(s.keyFrames),
        static_cast<unsigned long long>(s.videoRecords),
        static_cast<unsigned long long>(s.audioRecords),
        static_cast<unsigned long long>(s.posRecords),
        static_cast<unsigned long long>(s.otherRecords));
    std::printf("  times        %u .. %u ms\n", s.firstTime_ms, s.lastTime_ms);
}

}  // namespace

int InfoCommand(const Args& args) {
    FileArgs parsed;
    if (!ParseFileArgs(args, "usage: tarnwell-cli info FILE [--json]\n", parsed)) return 2;
    const std::string& path = parsed.path;
    const bool json = parsed.json;
    ssf::FileSummary summary;
    std::string error;
    // Without a summary there is nothing to show: the error goes to stderr and stdout stays empty.
    if (!ssf::SummarizeFile(path, summary, error)) {
        ReportFileError(path, error);
        return 1;
    }
    PasswordFlags password;
    ReadPasswordFlags(path, password);
    if (json) {
        PrintJson(summary, password);
    } else {
        PrintText(path, summary, password);
    }
    // A read that broke off part way still has a summary, so it is printed first. The error then
    // goes to stderr, which keeps the JSON on stdout whole, and the status is 1.
    if (!summary.readError.empty()) {
        ReportFileError(path, summary.readError);
        return 1;
    }
    return 0;
}

}  // namespace tarnwell::cli
