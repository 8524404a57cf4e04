/*
 * Passes recorded video on to an AVI converter and decodes recorded audio to PCM on the way. Open
 * only notes the target and prepares the buffers, Start settles the audio codec and starts the
 * converter, the write calls follow, and Close finishes the file. Start must precede WriteAudio,
 * which picks its decoder and sample rate from the codec stored there.
 */
#include "export/avi/avi_export_file.h"

#include <algorithm>
#include <cstring>

#include "ssf/crypto/record_decipher.h"
#include "ssf/format/stream_types.h"

namespace tarnwell::avi {
namespace {

constexpr std::size_t kPcmBufferBytes = 44100;
constexpr std::size_t kChunkBufferBytes = 32768;

}  // namespace

AviExportFile::~AviExportFile() {
    Close();
}

int AviExportFile::Open(const std::filesystem::path& base, const AviFrame& streams) {
    m_target = base.string() + ".avi";
    m_streams = streams;
    m_pcm.assign(kPcmBufferBytes, 0);
    m_chunk.assign(kChunkBufferBytes, 0);
    m_createDecoder = true;
    m_closed = false;
    return 1;
}

int AviExportFile::Start(const AviFrame& record, const std::uint8_t* data, int length) {
    // G.723 with a header is mapped to the plain G.723 identifier before the codec lookup, so both
    // kinds get the same decoder.
    const ssf::Guid audio =
        record.audioGuid == ssf::kGuidG723WithHeader ? ssf::kGuidG723 : record.audioGuid;
    m_audioCodec = ssf::AudioCodecFromGuid(audio);
    m_firstVideoTime = record.time_ms;
    return m_converter.Start(m_target, record, data, length);
}

int AviExportFile::WriteVideo(const AviFrame& record, const std::uint8_t* data, int length) {
    // Start-code streams carry junk between frames that must not reach the decoder; motion JPEG
    // frames have no start code and always go on.
    const ssf::CodecId codec = ssf::VideoCodecFromGuid(record.videoGuid);
    const bool jpeg =
        ssf::CodecFamily(codec) == ssf::kVideoJpeg || ssf::CodecFamily(codec) == ssf::kVideoMjpeg;
    if (!jpeg &&
        (length <= 0 || !ssf::BeginsWithStartCode(data, static_cast<std::size_t>(length)))) {
        // A skipped record reports success, so the caller cannot tell it from a written one.
        return 1;
    }
    const int r = m_converter.WriteVideo(record, data, length);
    m_lastVideoTime = record.time_ms;
    return r;
}

int AviExportFile::WriteAudio(const AviFrame& record, const std::uint8_t* data, int length) {
    const std::uint32_t rate = m_audioCodec == ssf::kCodecAdpcm16Header ? 16000 : 8000;
    const std::uint32_t channels = 1;
    if (m_createDecoder) {
        m_decoder.reset(media::CreateAudioDecoder(m_audioCodec));
        if (!m_decoder) return 0;
        media::AudioDecoderParams param;
        param.codecId = m_audioCodec;
        param.direction = media::kAudioDecode;
        if (!m_decoder->Open(m_audioCodec, param)) {
            // m_createDecoder stays true after a failure, so the next audio record tries again.
            m_decoder.reset();
            return 0;
        }
        m_createDecoder = false;
    }
    if (!m_decoder) return 0;
    media::AudioDecodeCall frame;
    frame.input = data;
    frame.inputLength = static_cast<std::uint32_t>(std::max(length, 0));
    frame.output = m_pcm.data();
    // One second of 16-bit mono is the most asked for: 32000 bytes at 16000 Hz or 16000 at 8000
    // Hz, both within the PCM buffer. After decoding, the same field is read as the number of
    // bytes produced.
    frame.outputLength =
        std::min<std::uint32_t>(rate * channels * 2, static_cast<std::uint32_t>(m_pcm.size()));
    if (m_decoder->Decode(frame) != 1) return 0;
    const std::size_t n = std::min<std::size_t>(frame.outputLength, m_chunk.size());
    std::memcpy(m_chunk.data(), m_pcm.data(), n);
    return m_converter.WriteAudio(record, m_chunk.data(), static_cast<int>(n),
                                  static_cast<std::uint16_t>(rate));
}

bool AviExportFile::Close() {
    // A repeated call returns the first result without finishing the file twice, so the destructor
    // may follow an explicit Close. Callers who need the result must call Close themselves, as the
    // destructor drops it.
    if (m_closed) return m_result;
    m_closed = true;
    m_result = m_converter.Finish(m_target);
    m_decoder.reset();
    m_pcm.clear();
    return m_result;
}

}  // namespace tarnwell::avi
