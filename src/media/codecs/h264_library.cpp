/*
 * Adapts one AvVideoDecoder to the H264Library interface, turning each DecodedPicture into header
 * fields and three plane pointers. CreateH264Library opens the codec first and builds the object
 * only if that works. After Shutdown the object remains but refuses to decode, so Release is still
 * needed.
 */
#include "media/codecs/h264_library.h"

#include <memory>

#include "media/codecs/avcodec_video.h"

namespace tarnwell::media {
namespace {

class H264Decoder final : public H264Library {
  public:
    explicit H264Decoder(std::unique_ptr<AvVideoDecoder> decoder) : m_decoder(std::move(decoder)) {}

    int Decode(const std::uint8_t* data, int length, std::uint8_t* picture[3],
               H264DecodeHeader* header) override {
        if (!m_decoder || picture == nullptr || header == nullptr || length < 0) return 0;
        DecodedPicture p;
        const AvVideoDecoder::Result r = m_decoder->Decode(data, length, p, header->frameTime);
        if (r == AvVideoDecoder::kError) return 0;
        // The frame was taken but its picture is held back: this counts as success, with the plane
        // pointers and output fields left as they were.
        if (r == AvVideoDecoder::kNoPicture) return 1;
        header->codedWidth = static_cast<std::uint16_t>(p.codedWidth);
        header->codedHeight = static_cast<std::uint16_t>(p.codedHeight);
        header->shownWidth = static_cast<std::uint16_t>(p.width);
        header->shownHeight = static_cast<std::uint16_t>(p.height);
        header->marginLeft = static_cast<std::uint16_t>(p.cropLeft);
        header->marginTop = static_cast<std::uint16_t>(p.cropTop);
        header->marginRight = static_cast<std::uint16_t>(p.cropRight);
        header->marginBottom = static_cast<std::uint16_t>(p.cropBottom);
        // The margins are added so that a caller who subtracts them gets the plane pitch back:
        // pitch 1984 with a right margin of 8 gives 1992.
        header->lineStride = static_cast<std::uint32_t>(p.lumaPitch + p.cropLeft + p.cropRight);
        header->pictureType = static_cast<std::uint32_t>(p.pictureType);
        header->pictureTime =
            p.time == AvVideoDecoder::kNoTime ? 0 : static_cast<std::uint32_t>(p.time);
        for (int i = 0; i < 3; ++i) picture[i] = const_cast<std::uint8_t*>(p.plane[i]);
        return 1;
    }

    void Shutdown() override { m_decoder.reset(); }

    void Release() override { delete this; }

  private:
    // Private, so the object can end only through Release.
    ~H264Decoder() = default;
    std::unique_ptr<AvVideoDecoder> m_decoder;
};

}  // namespace

int CreateH264Library(H264Library** decoder) {
    if (decoder == nullptr) return 0;
    auto av = AvVideoDecoder::Create(AV_CODEC_ID_H264);
    if (!av) return 0;
    *decoder = new H264Decoder(std::move(av));
    return 1;
}

}  // namespace tarnwell::media
