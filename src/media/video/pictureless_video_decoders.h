#pragma once
// The JPEG and MPEG-2 members of the video decoder family. Streams of these families open and
// are accepted frame by frame but never yield a picture: the recorders' JPEG and MPEG-2 streams
// are not decoded by this family (motion JPEG plays through the JPEG frame decoder instead).
//
// Threads: stateless; any thread.

#include "media/video/video_decoder.h"

namespace tarnwell {

class C_st_nw_stm_dec_vid_pictureless : public Ist_nw_stm_dec_vid_base {
  public:
    int Open(CodecId, const std::uint8_t*, int, St_vid_dec_info*) override { return 1; }
    int Control(int, int) override { return 1; }
    void Close() override {}
    int IsOpen() override { return 1; }
    void Release() override { delete this; }
    int Decode(St_vid_dec_frame*) override { return 0; }
};

class C_st_nw_stm_dec_vid_jpeg final : public C_st_nw_stm_dec_vid_pictureless {};
class C_st_nw_stm_dec_vid_mpeg2 final : public C_st_nw_stm_dec_vid_pictureless {};

}  // namespace tarnwell
