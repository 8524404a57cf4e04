// Feeds arbitrary bytes to the container parsers as a whole file: the header parser, the
// sequential reader (through a memory file) and the record header parser with fragment assembly.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ssf/format/container_layout.h"
#include "ssf/format/file_summary.h"
#include "ssf/format/header_chunks.h"
#include "ssf/format/record_head.h"
#include "ssf/source/fragment_assembler.h"

namespace {

void WalkRecords(const std::uint8_t* data, std::size_t size, const tarnwell::ssf::SsfHeader& h) {
    namespace ssf = tarnwell::ssf;
    std::size_t pos = ssf::kPreambleSize + h.container.length + ssf::kDataLengthChunkSize;
    const std::size_t cells = h.videoInfo ? h.videoInfo->CellMapBytes() : 0;
    ssf::FragmentAssembler assembler;
    while (pos < size) {
        ssf::RecordHeader rh;
        const ssf::RecordStatus st =
            ssf::ParseRecordHeader(data + pos, size - pos, h.Version(), cells, rh);
        if (st != ssf::RecordStatus::kOk || rh.length == 0) break;
        // The fixed head that the record walks read must agree with the whole header.
        ssf::RecordHead head;
        if (!ssf::ParseRecordHead(data + pos, size - pos, h.Version(), head) ||
            head.length != rh.length || head.flags != rh.flags || head.time_ms != rh.time_ms ||
            head.partCount != rh.partCount) {
            std::abort();
        }
        if (rh.fragmented) {
            auto frame = assembler.Add(rh, data + pos + rh.headerSize);
            if (frame && !frame->payload.empty()) {
                volatile std::uint8_t sink = frame->payload.back();
                (void)sink;
            }
        } else {
            assembler.Discard();
        }
        pos += rh.length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const tarnwell::ssf::SsfHeader h = tarnwell::ssf::ParseHeader(data, size);
    if (h.status != tarnwell::ssf::HeaderStatus::kCorrupted) WalkRecords(data, size, h);

    static const int fd = memfd_create("ssf-fuzz", 0);
    if (fd < 0) return 0;
    if (ftruncate(fd, 0) != 0) return 0;
    if (pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    tarnwell::ssf::FileSummary summary;
    std::string error;
    tarnwell::ssf::SummarizeFile("/proc/self/fd/" + std::to_string(fd), summary, error);
    return 0;
}
