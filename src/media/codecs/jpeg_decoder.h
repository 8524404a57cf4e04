#pragma once
// JpegFrameDecoder: decodes one motion-JPEG frame (a complete JPEG image) into planar YUV 4:2:0
// through libjpeg-turbo. Images of other chroma layouts are brought to 4:2:0 by averaging; grey
// images get neutral chroma. Pictures larger than 4096 x 4096 are refused.
//
// Threads: one decoder per thread (the video window's decode thread creates its own, decodes
// frame by frame and frees it). Ownership: the decoder owns the planes it hands out; they stay
// valid until its next Decode or destruction.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwell::media {

struct JpegPicture {
    const std::uint8_t* plane[3] = {nullptr, nullptr, nullptr};
    int pitch[3] = {0, 0, 0};  // chroma pitch is half the luma pitch
    int width = 0;
    int height = 0;
};

class JpegFrameDecoder {
  public:
    static constexpr int kMaxSide = 4096;

    JpegFrameDecoder();
    ~JpegFrameDecoder();
    JpegFrameDecoder(const JpegFrameDecoder&) = delete;
    JpegFrameDecoder& operator=(const JpegFrameDecoder&) = delete;

    // False when the frame is not a decodable JPEG image (ErrorText says why).
    bool Decode(const std::uint8_t* data, std::size_t length, JpegPicture& picture);
    const std::string& ErrorText() const { return m_error; }

  private:
    void* m_handle = nullptr;  // the TurboJPEG decompressor
    std::vector<std::uint8_t> m_i420;
    std::vector<std::uint8_t> m_native;  // planes at the image's own subsampling
    std::string m_error;
};

}  // namespace tarnwell::media
