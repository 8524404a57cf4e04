#pragma once
// The H.264 decoding library: CreateH264Library gives a decoder object with three operations, by
// position: decode, shut down, release. Written over libavcodec.
//
// Threads: one decoder object is used by one thread at a time (its owner serialises). Ownership:
// the object lives until Release; the planes a decode hands out belong to it and stay valid until
// its next decode, shut down or release.

#include <cstddef>
#include <cstdint>

namespace tarnwell::media {

// The 4160-byte header record passed to every decode of one decoder object. The caller zeroes it
// before first use and sets recordSize and flags; the decoder fills the rest after each picture.
struct H264DecodeHeader {
    std::uint32_t recordSize;  // in: 36
    std::uint32_t reserved4;
    std::uint16_t codedWidth;   // out: the coded picture, before cropping
    std::uint16_t codedHeight;  // out
    std::uint16_t shownWidth;   // out: the picture after cropping
    std::uint16_t shownHeight;  // out
    std::uint32_t flags;        // in: accepted and not interpreted; the output is always I420
    std::uint16_t marginLeft;   // out: the stream's cropping
    std::uint16_t marginTop;
    std::uint16_t marginRight;
    std::uint16_t marginBottom;
    // out: bytes from one luma row to the next plus the left and right margins, so that
    // lineStride - marginLeft - marginRight is the pitch of the planes handed out (the planes
    // start at the shown area's top-left). U and V rows are half that pitch apart.
    std::uint32_t lineStride;
    // in: the time stamp of the access unit about to be decoded; it comes back with the picture
    // that access unit codes, which with B-frames leaves later.
    std::uint32_t frameTime;
    std::uint32_t pictureTime;  // out: the time stamp of the access unit the picture came from
    std::uint32_t pictureType;  // out: 1 I, 2 P, 3 B, 0 unknown
    std::uint8_t reserved44[4160 - 44];
};
static_assert(sizeof(H264DecodeHeader) == 4160);
static_assert(offsetof(H264DecodeHeader, codedWidth) == 8);
static_assert(offsetof(H264DecodeHeader, shownWidth) == 12);
static_assert(offsetof(H264DecodeHeader, flags) == 16);
static_assert(offsetof(H264DecodeHeader, marginLeft) == 20);
static_assert(offsetof(H264DecodeHeader, marginBottom) == 26);
static_assert(offsetof(H264DecodeHeader, lineStride) == 28);
static_assert(offsetof(H264DecodeHeader, frameTime) == 32);
static_assert(offsetof(H264DecodeHeader, pictureTime) == 36);
static_assert(offsetof(H264DecodeHeader, pictureType) == 40);

class H264Library {
  public:
    // Decodes one access unit (Annex B byte stream). `picture` is three plane pointers zeroed by
    // the caller; they stay null when no picture came out. Nonzero on success. A length of 0 asks
    // for a picture still held back for reordering (none is for streams without B-frames).
    virtual int Decode(const std::uint8_t* data, int length, std::uint8_t* picture[3],
                       H264DecodeHeader* header) = 0;
    // Drops the decoding state; later decodes fail.
    virtual void Shutdown() = 0;
    // Destroys the object.
    virtual void Release() = 0;

  protected:
    ~H264Library() = default;
};

// Nonzero and *decoder set on success.
int CreateH264Library(H264Library** decoder);

}  // namespace tarnwell::media
