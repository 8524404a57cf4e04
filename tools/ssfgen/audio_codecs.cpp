/*
 * Maps each audio codec to its command-line name, stream-type GUID and coding unit through one
 * table, and turns 16-bit PCM into coded frames. The name, GUID and unit size come from the
 * codec's row, and the decoder id is derived from the GUID. An encoder object keeps leftover
 * samples from one call to the next, so it has to be fed a single sound, in order.
 */
#include "ssfgen/audio_codecs.h"

#include <iterator>
#include <stdexcept>

#include "media/audio/ima_adpcm_decoders.h"
#include "ssf/format/stream_types.h"

namespace tarnwell::ssfgen {
namespace {

struct CodecRow {
    AudioCodec codec;
    const char* name;
    const char* guid;
    // Samples in the smallest piece the encoder codes at once. Encode divides by it, so no row may
    // hold 0.
    std::size_t unitSamples;
};

const CodecRow kRows[] = {
    {AudioCodec::kUlaw, "ulaw", "{D1A5B23D-1779-4EF2-A2FC-5261CEBA8F69}", 1},
    {AudioCodec::kAlaw, "alaw", "{FA483C1C-E3E3-4292-9176-3611652B1F25}", 1},
    {AudioCodec::kAlawSecond, "alaw-37fc", "{37FC3C31-08C3-4319-A648-5E054E7408A7}", 1},
    {AudioCodec::kAdpcm, "adpcm", "{FEA68410-B353-4041-814F-3A4E926A7097}", 2},
    {AudioCodec::kAdpcm104, "adpcm-104", "{404C579C-0C2B-40CA-9F63-EFAD6C0ECD93}",
     media::ImaAdpcm104Decoder::kBlockSamples},
    {AudioCodec::kAdpcm168, "adpcm-168", "{0AA7E7B5-B65C-482B-9B58-9DCFCE322246}",
     media::ImaAdpcm168Decoder::kBlockSamples},
    {AudioCodec::kAdpcm16Header, "adpcm-16", "{522C5A24-7800-4C1A-A6E8-7CFBB982A208}", 2},
    {AudioCodec::kG723, "g723", "{263C4B1B-E7EC-4844-8536-31B8C6693B95}", 8},
    {AudioCodec::kG723Second, "g723-d56e", "{D56E1BB9-EC3A-4938-A296-C8A10D76C61C}", 8},
    {AudioCodec::kG723WithHeader, "g723-header", "{4096D92A-F1B0-4E1D-AFC5-A49A19837336}", 8},
};

const CodecRow& Row(AudioCodec codec) {
    for (const CodecRow& r : kRows) {
        if (r.codec == codec) return r;
    }
    // kNone has no row and would end up here, which is why the lookups below answer it before they
    // call Row.
    throw std::invalid_argument("no audio codec");
}

}  // namespace

std::optional<AudioCodec> ParseAudioCodec(const std::string& name) {
    if (name == "none") return AudioCodec::kNone;
    for (const CodecRow& r : kRows) {
        if (name == r.name) return r.codec;
    }
    return std::nullopt;
}

const char* AudioCodecName(AudioCodec codec) {
    return codec == AudioCodec::kNone ? "none" : Row(codec).name;
}

ssf::Guid AudioCodecGuid(AudioCodec codec) {
    return codec == AudioCodec::kNone ? ssf::Guid{} : ssf::GuidLiteral(Row(codec).guid);
}

ssf::CodecId AudioCodecDecoderId(AudioCodec codec) {
    // Going through the GUID keeps the encoder in step with the stream type a file declares.
    return codec == AudioCodec::kNone ? 0 : media::AudioCodecForStream(AudioCodecGuid(codec));
}

AudioFrameEncoder::AudioFrameEncoder(AudioCodec codec) : m_codec(codec) {
    const ssf::CodecId id = AudioCodecDecoderId(codec);
    m_encoder.reset(media::CreateAudioDecoder(id));
    if (!m_encoder) throw std::invalid_argument("no encoder for the audio codec");
    m_encoder->Open(id, {id, media::kAudioEncode});
    m_unit = Row(codec).unitSamples;
}

std::vector<std::uint8_t> AudioFrameEncoder::Encode(const std::vector<std::int16_t>& pcm) {
    m_pending.insert(m_pending.end(), pcm.begin(), pcm.end());
    // Integer division rounds down to whole units: with a unit of 201, 320 pending samples give
    // 201 to code and leave 119 waiting.
    const std::size_t samples = m_pending.size() / m_unit * m_unit;
    std::vector<std::uint8_t> out;
    if (samples == 0) return out;

    std::vector<std::uint8_t> in(samples * 2);
    for (std::size_t i = 0; i < samples; ++i) {
        // Samples go in low byte first; the cast to unsigned makes the shift below bring in zeros,
        // so -2 becomes FE FF.
        in[2 * i] = static_cast<std::uint8_t>(m_pending[i]);
        in[2 * i + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(m_pending[i]) >> 8);
    }
    // The encoder writes behind these bytes, so they keep the zeros that resize gives them.
    const std::size_t header = m_codec == AudioCodec::kG723WithHeader ? kFrameHeaderBytes : 0;
    out.resize(header + in.size() + media::ImaAdpcmHeaderDecoder::kHeaderBytes);
    media::AudioDecodeCall f;
    f.input = in.data();
    f.inputLength = static_cast<std::uint32_t>(in.size());
    f.output = out.data() + header;
    f.outputLength = static_cast<std::uint32_t>(out.size() - header);
    if (m_encoder->Encode(f) != 1) throw std::runtime_error("audio encoder failed");
    // The encoder has replaced the capacity in outputLength with the number of bytes it wrote.
    out.resize(header + f.outputLength);
    // Dropped only after a successful call; when the encoder fails, the samples stay pending.
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(samples));
    return out;
}

}  // namespace tarnwell::ssfgen
