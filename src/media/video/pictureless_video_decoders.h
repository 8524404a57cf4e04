#pragma once
// The JPEG and MPEG-2 members of the video decoder family. Streams of these families open and
// are accepted frame by frame but never yield a picture: the recorders' JPEG and MPEG-2 streams
// are not decoded by this family (motion JPEG plays through the JPEG frame decoder instead).
//
// Threads: stateless; any thread.

#include "media/video/video_decoder.h"

namespace tarnwell::media {

class PicturelessVideoDecoder : public VideoDecoder {
  public:
    int Open(ssf::CodecId, const std::uint8_t*, int, VideoStreamInfo*) override { return 1; }
    int Control(int, int) override { return 1; }
    void Close() override {}
    int IsOpen() override { return 1; }
    void Release() override { delete this; }
    int Decode(VideoDecodeCall*) override { return 0; }
    void Reset() override {}
};

class JpegVideoDecoder final : public PicturelessVideoDecoder {};
class Mpeg2VideoDecoder final : public PicturelessVideoDecoder {};

}  // namespace tarnwell::media
