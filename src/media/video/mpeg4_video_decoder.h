#pragma once
// Mpeg4VideoDecoder: the MPEG-4 Part 2 member of the video decoder family, over the
// MPEG-4 library's frame decoder.
//
// Threads: no lock; its owner calls it from one thread at a time.

#include <cstdint>

#include "media/codecs/mpeg4_library.h"
#include "media/video/video_decoder.h"

namespace tarnwell::media {

class Mpeg4VideoDecoder : public VideoDecoder {
  public:
    Mpeg4VideoDecoder();
    ~Mpeg4VideoDecoder() override;

    int Open(ssf::CodecId codec, const std::uint8_t* data, int length,
             VideoStreamInfo* info) override;
    int Control(int option, int value) override;
    void Close() override;
    int IsOpen() override;
    void Release() override;
    int Decode(VideoDecodeCall* frame) override;
    void Reset() override;

  private:
    std::uint16_t m_handle = 0;  // 0 when closed
    Mpeg4PictureInfo m_picture;  // the library refreshes it with every picture
    int m_width = 0;
    int m_height = 0;
};

}  // namespace tarnwell::media
