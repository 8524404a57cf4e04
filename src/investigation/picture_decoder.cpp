#include "investigation/picture_decoder.h"

#include "ssf/format/stream_types.h"

namespace tarnwell::investigation {
namespace {

void On(const media::VideoDecodeCall& call, const PictureFn& on) {
    on({call.y, call.u, call.v, call.lumaPitch, call.chromaPitch, call.width, call.height,
        call.pictureTime_ms});
}

}  // namespace

PictureDecoder::PictureDecoder(const ssf::Guid& videoGuid)
    : m_codec(ssf::VideoCodecFromGuid(videoGuid)) {
    if (ssf::CodecFamily(m_codec) == ssf::kVideoMjpeg) {
        m_jpeg = std::make_unique<media::JpegFrameDecoder>();
        m_usable = true;
        return;
    }
    const ssf::CodecId family = ssf::CodecFamily(m_codec);
    // A field-pair stream codes its two fields as two streams; one decoder cannot follow them.
    m_usable = (family == ssf::kVideoH264 || family == ssf::kVideoMpeg4) &&
               !(videoGuid == ssf::kGuidH264FieldPair);
}

PictureDecoder::~PictureDecoder() {
    if (m_decoder != nullptr) {
        m_decoder->Close();
        media::ReleaseVideoDecoder(m_decoder);
    }
}

bool PictureDecoder::Decode(const std::uint8_t* data, int length, std::uint32_t time_ms,
                            const PictureFn& on) {
    if (!m_usable || data == nullptr || length <= 0) return false;
    if (m_jpeg) {
        media::JpegPicture p;
        if (!m_jpeg->Decode(data, static_cast<std::size_t>(length), p)) return false;
        on({p.plane[0], p.plane[1], p.plane[2], p.pitch[0], p.pitch[1], p.width, p.height,
            time_ms});
        return true;
    }
    if (m_decoder == nullptr) {
        m_decoder = media::CreateVideoDecoder(m_codec);
        media::VideoStreamInfo info;
        if (m_decoder == nullptr || m_decoder->Open(m_codec, data, length, &info) != 1) {
            if (m_decoder != nullptr) media::ReleaseVideoDecoder(m_decoder);
            m_decoder = nullptr;
            return false;
        }
    }
    media::VideoDecodeCall call;
    call.data = data;
    call.length = length;
    call.time_ms = time_ms;
    const int r = m_decoder->Decode(&call);
    if (r == 2) {
        m_decoder->Reset();
        return false;
    }
    if (r == 1 && call.y != nullptr) On(call, on);
    return true;
}

void PictureDecoder::Restart(const PictureFn& on) {
    if (m_decoder == nullptr) return;
    for (int guard = 0; guard < 64; ++guard) {
        media::VideoDecodeCall call;
        if (m_decoder->Decode(&call) != 1 || call.y == nullptr) break;
        On(call, on);
    }
    m_decoder->Reset();
}

}  // namespace tarnwell::investigation
