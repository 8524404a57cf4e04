// Arbitrary deliveries to the demultiplexer: the first byte says how long the header delivery
// is (in units of 8 bytes), then deliveries follow, each behind a 2-byte length.

#include <cstdint>
#include <cstring>

#include "ssf/source/demuxer.h"
#include "ssf/source/recording_audio_sink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    tarnwell::ssf::FrameQueue video, pos;
    // Copying every audio frame lets the sanitizers check each byte the demultiplexer hands on;
    // the input's size bounds what is kept.
    tarnwell::ssf::RecordingAudioSink sink;
    tarnwell::ssf::Demuxer::TimeCell t1{0}, t2{0}, t3{0};
    tarnwell::ssf::Demuxer demux;
    demux.Init(&video, &pos, &sink, &t1, &t2, &t3);

    std::size_t headerLength =
        std::min<std::size_t>(static_cast<std::size_t>(data[0]) * 8, size - 1);
    std::size_t at = 1;
    int queued = 0;
    {
        std::uint8_t* header = new std::uint8_t[headerLength + 1];
        std::memcpy(header, data + at, headerLength);
        static_cast<void>(demux.Parse(header, headerLength, nullptr, queued));
        delete[] header;
        at += headerLength;
    }
    while (at + 2 <= size) {
        std::size_t n = static_cast<std::size_t>(data[at] | (data[at + 1] << 8));
        at += 2;
        n = std::min(n, size - at);
        auto* block = new std::uint8_t[n + 1];
        std::memcpy(block, data + at, n);
        static_cast<void>(demux.Parse(block, n, block, queued));
        at += n;
        if (video.Count() > 64) video.Clear();
        if (pos.Count() > 64) pos.Clear();
    }
    demux.RearmTimeMarks(false);
    return 0;
}
