#pragma once
// Real coded video for generated backups, through libavcodec: H.264 (libx264, Annex B, headers
// repeated at every key frame), MPEG-4 Part 2 and motion JPEG. Pictures are synthetic and depend
// only on the seed and the frame number.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tarnwell::ssfgen {

enum class VideoCodec { kH264, kMpeg4, kMjpeg };

struct VideoEncoderSpec {
    VideoCodec codec = VideoCodec::kH264;
    int width = 352;
    int height = 288;
    int fps = 15;
    int gop = 15;  // frames from one key frame to the next
    std::uint32_t seed = 1;
};

struct EncodedFrame {
    std::vector<std::uint8_t> data;
    bool keyFrame = false;
};

class VideoEncoder {
  public:
    // Throws std::runtime_error when the codec cannot be opened.
    explicit VideoEncoder(const VideoEncoderSpec& spec);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // Codes picture number `index`; the encoder is set up so every picture in gives one frame
    // out, in order.
    EncodedFrame Encode(int index);

    // The synthetic picture of frame `index` as tightly packed I420.
    static void DrawPicture(const VideoEncoderSpec& spec, int index,
                            std::vector<std::uint8_t>& i420);

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

VideoCodec ParseVideoCodec(const std::string& name);  // "h264", "mpeg4", "mjpeg"

}  // namespace tarnwell::ssfgen
