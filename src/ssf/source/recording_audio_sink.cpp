/*
 * Counts the calls made on the sink and stores frames as far as the keep mode asks; closing drops
 * only the open flag, so format and frames stay readable.
 */
#include "ssf/source/recording_audio_sink.h"

#include <memory>
#include <utility>

namespace tarnwell::ssf {

int RecordingAudioSink::Open(const Guid& guid, std::uint32_t samplesPerSecond,
                             std::uint32_t channels) {
    ++m_opens;
    m_open = true;
    m_guid = guid;
    m_rate_hz = samplesPerSecond;
    m_channels = channels;
    return 1;
}

void RecordingAudioSink::Close() {
    ++m_closes;
    m_open = false;
}

void RecordingAudioSink::StopAndClear() {
    ++m_stopAndClears;
}

void RecordingAudioSink::Feed(std::uint8_t* block, const std::uint8_t* frame, std::int32_t length,
                              std::uint32_t time_ms) {
    // Takes ownership first, so every return frees the block, yet it lives until the copy is done.
    const std::unique_ptr<std::uint8_t[]> owned(block);
    ++m_frameCount;
    if (m_keep == Keep::kCount) return;
    Frame f{time_ms, length, {}};
    // A null frame or a length of 0 or less is still recorded, without bytes.
    if (m_keep == Keep::kBytes && frame != nullptr && length > 0)
        f.bytes.assign(frame, frame + length);
    m_frames.push_back(std::move(f));
}

}  // namespace tarnwell::ssf
