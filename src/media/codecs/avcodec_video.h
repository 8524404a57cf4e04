#pragma once
// AvVideoDecoder: one libavcodec video decoder that takes one compressed frame at a time and
// hands out planar 8-bit YUV 4:2:0 pictures whose chroma pitch is exactly half the luma pitch
// (the layout every consumer of our decoders relies on). Pictures in other layouts are repacked.
// libavcodec's own threading stays off: one decoder runs on its caller's thread.
//
// Threads: one thread at a time. Ownership: the planes of the picture last returned belong to
// the decoder and stay valid until the next Decode or destruction.

#include <climits>
#include <cstdint>
#include <memory>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace tarnwell::media {

struct DecodedPicture {
    // Top-left of the shown area of each plane; U and V rows are lumaPitch / 2 apart.
    const std::uint8_t* plane[3] = {nullptr, nullptr, nullptr};
    int lumaPitch = 0;
    int width = 0;  // shown size
    int height = 0;
    // The coded size and the margins around the shown area (H.264 cropping; 0 elsewhere).
    int codedWidth = 0;
    int codedHeight = 0;
    int cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
    int pictureType = 0;  // 1 I, 2 P, 3 B, 0 unknown
    bool keyFrame = false;
    // The time stamp given with the compressed frame this picture came from (pictures leave in
    // display order, which with B-frames is not the order frames went in), or kNoTime.
    std::int64_t time = 0;
};

class AvVideoDecoder {
  public:
    // Null when the codec is missing or cannot be opened.
    static std::unique_ptr<AvVideoDecoder> Create(AVCodecID codec);
    ~AvVideoDecoder();

    AvVideoDecoder(const AvVideoDecoder&) = delete;
    AvVideoDecoder& operator=(const AvVideoDecoder&) = delete;

    enum Result { kError = -1, kNoPicture = 0, kPicture = 1 };
    static constexpr std::int64_t kNoTime = INT64_MIN;

    // Decodes one compressed frame stamped with `time` (any unit; handed back with the picture
    // it yields). An empty frame (length 0) asks for a picture the decoder still holds back for
    // reordering; after the last one the decoder starts afresh. kNoPicture for a frame whose
    // picture is held back: not an error.
    Result Decode(const std::uint8_t* data, int length, DecodedPicture& picture,
                  std::int64_t time = kNoTime);

    // Drops every picture held back and the reference pictures: decoding starts afresh at the
    // next key frame (a seek).
    void Reset();

  private:
    struct Impl;
    explicit AvVideoDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace tarnwell::media
