#pragma once
// C_st_nw_stm_dec_vid_h264: the H.264 member of the video decoder family, over the H.264 library
// (IVDecoder6). Reports the cropped picture size.
//
// Threads: Open, Decode and Close take the object's lock for their whole run, so one thread may
// close the decoder while another decodes. A processor fault inside the library becomes a failed
// result (Open 0, Decode 2); the faulted library object is abandoned, never called or freed again.

#include <atomic>
#include <mutex>

#include "media/codecs/h264_library.h"
#include "media/video/video_decoder.h"

namespace tarnwell {

class C_st_nw_stm_dec_vid_h264 : public Ist_nw_stm_dec_vid_base {
  public:
    // The library's create function; tests substitute their own.
    using LibraryFactory = int (*)(IVDecoder6** decoder);

    explicit C_st_nw_stm_dec_vid_h264(LibraryFactory factory = CreateVDecoder6);
    ~C_st_nw_stm_dec_vid_h264() override;

    int Open(CodecId codec, const std::uint8_t* data, int length, St_vid_dec_info* info) override;
    int Control(int option, int value) override;
    void Close() override;
    int IsOpen() override;
    void Release() override;
    int Decode(St_vid_dec_frame* frame) override;

  private:
    // Shut down and release, guarded; a fault abandons the object.
    void DropLibrary(IVDecoder6*& decoder);
    // A guarded library decode; false on failure or fault (then `decoder` is abandoned: null).
    bool LibraryDecode(IVDecoder6*& decoder, const std::uint8_t* data, int length,
                       std::uint8_t* picture[3], bool& faulted);
    void ShownSize(int& width, int& height, int& lumaPitch) const;

    LibraryFactory m_factory;
    std::mutex m_lock;
    IVDecoder6* m_decoder = nullptr;    // null when closed
    std::atomic<bool> m_isOpen{false};  // read without the lock by IsOpen
    H264DecodeHeader m_header;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace tarnwell
