#pragma once
// H264VideoDecoder: the H.264 member of the video decoder family, over the H.264 library
// (H264Library). Reports the cropped picture size.
//
// Threads: Open, Decode and Close take the object's lock for their whole run, so one thread may
// close the decoder while another decodes. A processor fault inside the library becomes a failed
// result (Open 0, Decode 2); the faulted library object is abandoned, never called or freed again.

#include <atomic>
#include <mutex>

#include "media/codecs/h264_library.h"
#include "media/video/video_decoder.h"

namespace tarnwell::media {

class H264VideoDecoder : public VideoDecoder {
  public:
    // The library's create function; tests substitute their own.
    using LibraryFactory = int (*)(H264Library** decoder);

    explicit H264VideoDecoder(LibraryFactory factory = CreateH264Library);
    ~H264VideoDecoder() override;

    int Open(ssf::CodecId codec, const std::uint8_t* data, int length,
             VideoStreamInfo* info) override;
    int Control(int option, int value) override;
    void Close() override;
    int IsOpen() override;
    void Release() override;
    int Decode(VideoDecodeCall* frame) override;
    // Starts a fresh library object: the library has no call that drops held-back pictures.
    void Reset() override;

  private:
    // Shut down and release, guarded; a fault abandons the object.
    void DropLibrary(H264Library*& decoder);
    // A guarded library decode; false on failure or fault (then `decoder` is abandoned: null).
    bool LibraryDecode(H264Library*& decoder, const std::uint8_t* data, int length,
                       std::uint8_t* picture[3], bool& faulted);
    void ShownSize(int& width, int& height, int& lumaPitch) const;

    LibraryFactory m_factory;
    std::mutex m_lock;
    H264Library* m_decoder = nullptr;   // null when closed
    std::atomic<bool> m_isOpen{false};  // read without the lock by IsOpen
    H264DecodeHeader m_header;
    int m_width = 0;
    int m_height = 0;
};

}  // namespace tarnwell::media
