/*
 * Decodes a JPEG into a reused 4:2:0 buffer by one of two routes. The header is read and checked
 * first, since its sizes set the buffer sizes. Images already in 4:2:0 are decompressed straight
 * into the output planes; for others luma goes straight there too, while chroma is averaged down
 * from a second buffer, or filled in for grey. The picture record is written only on success.
 */
#include "media/codecs/jpeg_decoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>

#include "media/texts.h"

namespace tarnwell::media {

JpegFrameDecoder::JpegFrameDecoder() : m_handle(tjInitDecompress()) {}

JpegFrameDecoder::~JpegFrameDecoder() {
    if (m_handle != nullptr) tjDestroy(m_handle);
}

bool JpegFrameDecoder::Decode(const std::uint8_t* data, std::size_t length, JpegPicture& picture) {
    if (m_handle == nullptr) {
        m_error = kTextJpegNoDecoder;
        return false;
    }
    // The upper bound keeps the cast to unsigned long below from losing anything, even where that
    // type has 32 bits.
    if (data == nullptr || length == 0 || length > 0x7FFFFFFF) {
        m_error = kTextJpegEmptyFrame;
        return false;
    }
    const auto size = static_cast<unsigned long>(length);
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(m_handle, data, size, &width, &height, &subsampling, &colourspace) !=
        0) {
        m_error = tjGetErrorStr2(m_handle);
        return false;
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        m_error = kTextJpegTooLarge;
        return false;
    }
    if (colourspace != TJCS_YCbCr && colourspace != TJCS_GRAY) {
        m_error = kTextJpegNotYcbcr;
        return false;
    }

    // The library writes whole sample blocks: the luma plane may be padded beyond the picture
    // (to an even height for 4:2:0, for example).
    const int lumaWidth = tjPlaneWidth(0, width, subsampling);
    const int lumaRows = tjPlaneHeight(0, height, subsampling);
    // The plane functions return -1 for a subsampling they do not know, which this test catches
    // too.
    if (lumaWidth < width || lumaRows < height) {
        m_error = kTextJpegUnsupportedChroma;
        return false;
    }
    // Rounded up to a multiple of 64, so half of it is exact: width 100 gives 128 for luma and 64
    // for chroma.
    const int pitch = (lumaWidth + 63) & ~63;
    const int chromaWidth = (width + 1) / 2;
    const int chromaHeight = (height + 1) / 2;
    // The two half-pitch chroma planes together take pitch * chromaHeight. For 100 x 75 in 4:2:0
    // the total is 128 * 76 + 128 * 38 = 14592 bytes, with U at 9728 and V at 12160. Resizing may
    // move the storage, which ends the life of planes handed out earlier.
    m_i420.resize(static_cast<std::size_t>(pitch) * lumaRows +
                  static_cast<std::size_t>(pitch) * chromaHeight);
    std::uint8_t* out[3] = {m_i420.data(),
                            m_i420.data() + static_cast<std::size_t>(pitch) * lumaRows, nullptr};
    out[2] = out[1] + static_cast<std::size_t>(pitch / 2) * chromaHeight;
    const int outPitch[3] = {pitch, pitch / 2, pitch / 2};

    // Bounded work on hostile progressive files; the accurate transform as other decoders use.
    const int flags = TJFLAG_ACCURATEDCT | TJFLAG_LIMITSCANS;
    auto decodeInto = [&](unsigned char** planes, int* strides) {
        if (tjDecompressToYUVPlanes(m_handle, data, size, planes, width, strides, height, flags) ==
            0) {
            return true;
        }
        // A warning (for example a frame cut short) still leaves a complete picture.
        if (tjGetErrorCode(m_handle) == TJERR_WARNING) return true;
        m_error = tjGetErrorStr2(m_handle);
        return false;
    };

    if (subsampling == TJSAMP_420) {
        unsigned char* planes[3] = {out[0], out[1], out[2]};
        int strides[3] = {outPitch[0], outPitch[1], outPitch[2]};
        if (!decodeInto(planes, strides)) return false;
    } else {
        const bool grey = subsampling == TJSAMP_GRAY;
        int planeWidth[3] = {width, 0, 0}, planeHeight[3] = {height, 0, 0};
        std::size_t offset[3] = {0, 0, 0};
        std::size_t total = static_cast<std::size_t>(width) * height;
        for (int c = 1; c < 3 && !grey; ++c) {
            planeWidth[c] = tjPlaneWidth(c, width, subsampling);
            planeHeight[c] = tjPlaneHeight(c, height, subsampling);
            if (planeWidth[c] <= 0 || planeHeight[c] <= 0) {
                m_error = kTextJpegUnsupportedChroma;
                return false;
            }
            offset[c] = total;
            total += static_cast<std::size_t>(planeWidth[c]) * planeHeight[c];
        }
        m_native.resize(total);
        unsigned char* planes[3] = {out[0], nullptr, nullptr};
        int strides[3] = {outPitch[0], 0, 0};
        for (int c = 1; c < 3 && !grey; ++c) {
            planes[c] = m_native.data() + offset[c];
            strides[c] = planeWidth[c];
        }
        if (!decodeInto(planes, strides)) return false;
        for (int c = 1; c < 3; ++c) {
            for (int y = 0; y < chromaHeight; ++y) {
                std::uint8_t* row = out[c] + static_cast<std::size_t>(y) * outPitch[c];
                if (grey) {
                    // 128 is the zero point of Cb and Cr, so the picture shows without colour.
                    std::memset(row, 128, chromaWidth);
                    continue;
                }
                // Box average over the four luma positions each 4:2:0 sample covers.
                const int ly0 = 2 * y, ly1 = std::min(2 * y + 1, height - 1);
                // Maps luma rows to rows of the source chroma plane. In a 4:2:2 image of 100 x 75,
                // y = 1 covers luma rows 2 and 3, which are chroma rows 2 and 3; the last y, 37,
                // uses row 74 twice because of the clamp.
                const int sy0 =
                    static_cast<int>(static_cast<long long>(ly0) * planeHeight[c] / height);
                const int sy1 =
                    static_cast<int>(static_cast<long long>(ly1) * planeHeight[c] / height);
                const std::uint8_t* r0 = planes[c] + static_cast<std::size_t>(sy0) * strides[c];
                const std::uint8_t* r1 = planes[c] + static_cast<std::size_t>(sy1) * strides[c];
                for (int x = 0; x < chromaWidth; ++x) {
                    const int lx0 = 2 * x, lx1 = std::min(2 * x + 1, width - 1);
                    // The same mapping across: with 50 chroma columns for 100 luma columns, x = 1
                    // covers columns 2 and 3, which both give sample 1, so it counts twice in each
                    // row.
                    const int sx0 =
                        static_cast<int>(static_cast<long long>(lx0) * planeWidth[c] / width);
                    const int sx1 =
                        static_cast<int>(static_cast<long long>(lx1) * planeWidth[c] / width);
                    // Adding 2 before the shift rounds to nearest: a sum of 42 gives 11, not 10.
                    row[x] =
                        static_cast<std::uint8_t>((r0[sx0] + r0[sx1] + r1[sx0] + r1[sx1] + 2) >> 2);
                }
            }
        }
    }

    picture.width = width;
    picture.height = height;
    for (int c = 0; c < 3; ++c) {
        picture.plane[c] = out[c];
        picture.pitch[c] = outPitch[c];
    }
    m_error.clear();
    return true;
}

}  // namespace tarnwell::media
