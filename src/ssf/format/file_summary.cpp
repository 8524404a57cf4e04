/*
 * Opens a backup through RecordReader, copies its header values and walks the records once,
 * counting them by stream and noting the first and last time. A walk that breaks off still returns
 * true with the counts so far, so callers must look at readError as well.
 */
#include "ssf/format/file_summary.h"

#include <cstdio>

#include "ssf/format/container_layout.h"
#include "ssf/format/record_reader.h"

namespace tarnwell::ssf {

bool SummarizeFile(const std::filesystem::path& path, FileSummary& out, std::string& error) {
    out = FileSummary{};
    RecordReader reader;
    if (!reader.Open(path)) {
        error = reader.ErrorText();
        return false;
    }
    out.header = reader.Header();
    out.dataLength = reader.DataLength();
    // -1 marks a missing information chunk, a value that the 4-bit kRecordStreamMask cannot give.
    const int videoStream = out.header.videoInfo ? out.header.videoInfo->stream : -1;
    const int audioStream = out.header.audioInfo ? out.header.audioInfo->stream : -1;
    Record record;
    bool first = true;
    for (;;) {
        const ReadResult r = reader.Next(record);
        if (r == ReadResult::kEnd) break;
        if (r == ReadResult::kError) {
            out.readError = reader.ErrorText();
            break;
        }
        const RecordHeader& h = record.header;
        ++out.records;
        if (h.keyFrame) ++out.keyFrames;
        // The first match wins, so each record lands in exactly one of the four stream counters
        // and together they add up to `records`.
        if (h.stream == videoStream) {
            ++out.videoRecords;
        } else if (h.stream == audioStream) {
            ++out.audioRecords;
        } else if (h.stream == kPosStream) {
            ++out.posRecords;
        } else {
            ++out.otherRecords;
        }
        if (first) out.firstTime_ms = h.time_ms;
        first = false;
        out.lastTime_ms = h.time_ms;
    }
    return true;
}

std::string StartText(const FileInfoChunk& info) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{info.year},
                  unsigned{info.month}, unsigned{info.day}, unsigned{info.hour},
                  unsigned{info.minute}, unsigned{info.second});
    return text;
}

}  // namespace tarnwell::ssf
