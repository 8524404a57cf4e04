#pragma once
// Decodes a recording's video frames to pictures for the motion analysis: H.264 and MPEG-4
// through the video decoder family, motion JPEG through the JPEG frame decoder the player uses.
// Field-pair streams are not analysed.
//
// Threads: one decoder per thread. Ownership: the decoder owns its codec state; the planes it
// hands to the callback are valid only during the call.

#include <cstdint>
#include <functional>
#include <memory>

#include "media/codecs/jpeg_decoder.h"
#include "media/video/video_decoder.h"
#include "ssf/format/guid.h"

namespace tarnwell::investigation {

// A decoded I420 picture (chroma planes at half the luma pitch) and the time stamp of the frame
// it came from.
struct DecodedPicture {
    const std::uint8_t* y = nullptr;
    const std::uint8_t* u = nullptr;
    const std::uint8_t* v = nullptr;
    int lumaPitch = 0;
    int chromaPitch = 0;
    int width = 0;
    int height = 0;
    std::uint32_t time_ms = 0;
};
using PictureFn = std::function<void(const DecodedPicture& picture)>;

class PictureDecoder {
  public:
    explicit PictureDecoder(const ssf::Guid& videoGuid);
    ~PictureDecoder();
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // False when the stream's codec has no decoder here.
    bool Usable() const { return m_usable; }

    // Decodes one frame (the first after Restart must be a key frame) and hands every picture
    // that comes out to `on`. False on a decoding error: the caller restarts at a key frame.
    bool Decode(const std::uint8_t* data, int length, std::uint32_t time_ms, const PictureFn& on);
    // Hands out the pictures held back for reordering, then starts afresh: the next frame must
    // be a key frame.
    void Restart(const PictureFn& on);

  private:
    ssf::CodecId m_codec = 0;
    bool m_usable = false;
    media::VideoDecoder* m_decoder = nullptr;
    std::unique_ptr<media::JpegFrameDecoder> m_jpeg;
};

}  // namespace tarnwell::investigation
