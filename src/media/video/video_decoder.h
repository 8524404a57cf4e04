#pragma once
// The video decoder family: VideoDecoder turns compressed frames into planar YUV 4:2:0 pictures
// (Y, U, V planes; chroma pitch half the luma pitch). No colour conversion, scaling or
// deinterlacing happens here.
//
// Results: Open 1 ready / 0 failed; Decode 1 picture / 0 no picture / 2 error.
// Calling order: CreateVideoDecoder -> Open (first frame) -> Decode every frame, the first one
// again included -> Close -> Release (ReleaseVideoDecoder).
//
// Reordering: a stream with B-frames codes its pictures out of display order, so the decoder
// holds pictures back and a Decode may give 0 (no picture yet) without anything being wrong; the
// pictures then leave in display order, each with the time stamp of the frame that coded it
// (pictureTime_ms). At the end of a stream, Decode with an empty frame (length 0) until it gives
// 0 hands out the pictures still held back (a drain; decoding then starts afresh). Reset drops
// them instead, with the reference pictures, for a seek: decoding restarts at the next key frame.
//
// Threads: a decoder is driven by one thread; only the H.264 member may also be closed from a
// second thread while one decodes. Ownership: CreateVideoDecoder hands the caller a decoder it
// releases with ReleaseVideoDecoder; the planes a Decode hands out belong to the decoder and stay
// valid until its next Decode, Close or destruction.

#include <cstdint>

#include "ssf/format/codec_id.h"

namespace tarnwell::media {

struct VideoStreamInfo {
    std::int32_t reserved0 = 0;
    std::int32_t reserved1 = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t reserved4[4] = {0, 0, 0, 0};
    std::int32_t displayWidth = 0;   // equal to width
    std::int32_t displayHeight = 0;  // equal to height
    std::int32_t left = 0;           // always 0
    std::int32_t top = 0;            // always 0
    std::int32_t lumaPitch = 0;
    std::int32_t chromaPitch = 0;  // lumaPitch >> 1
};

struct VideoDecodeCall {
    std::int32_t reserved0 = 0;
    const std::uint8_t* data = nullptr;  // in: the compressed frame
    std::int32_t length = 0;             // in
    std::uint8_t* y = nullptr;           // out: null when no picture
    std::uint8_t* u = nullptr;
    std::uint8_t* v = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t lumaPitch = 0;
    std::int32_t chromaPitch = 0;
    std::uint32_t time_ms = 0;         // in: the frame's time stamp
    std::uint32_t pictureTime_ms = 0;  // out: the time stamp of the frame the picture came from
};

class VideoDecoder {
  public:
    virtual ~VideoDecoder() = default;
    // `data` is the stream's first frame (a key frame). On an open decoder: 1 at once.
    virtual int Open(ssf::CodecId codec, const std::uint8_t* data, int length,
                     VideoStreamInfo* info) = 0;
    // Reserved for codec options; none is defined. 1 (0 from the H.264 member).
    virtual int Control(int option, int value) = 0;
    virtual void Close() = 0;
    virtual int IsOpen() = 0;
    // Destroys the decoder (closing it first).
    virtual void Release() = 0;
    virtual int Decode(VideoDecodeCall* frame) = 0;
    // Drops the pictures held back and the decoding state; the decoder stays open.
    virtual void Reset() = 0;
};

// A new decoder for the codec id, or null: below 0x10000 or above 0x5FFFF, MJPEG (family 2) and
// MPEG-4 variant 1 have none.
VideoDecoder* CreateVideoDecoder(ssf::CodecId codec);

// Releases a decoder when the pointer is not null.
void ReleaseVideoDecoder(VideoDecoder* decoder);

}  // namespace tarnwell::media
