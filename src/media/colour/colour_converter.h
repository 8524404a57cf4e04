#pragma once
// ColourConverter: colour-space conversions between the decoders' planar YUV 4:2:0 (I420), packed
// YUY2 and 24-bit RGB (B, G, R bytes, rows bottom-up as a device-independent bitmap stores them,
// rows tightly packed at width x 3 bytes).
//
// Two paths: when the processor reports MMX (every x86-64 processor does) I420 to RGB24 uses the
// studio-range 16-bit arithmetic on SSE2 or AVX2 (whichever the processor runs); otherwise the
// full-range JFIF tables. I420 <-> YUY2 gives the same bytes on both paths.
//
// Threads: one thread at a time per object. Ownership: the object owns its two work buffers;
// conversions that return a pointer write into the primary buffer, valid until the next
// conversion, Allocate, Free or destruction.

#include <cstddef>
#include <cstdint>

#include "media/colour/colour_kernels.h"
#include "media/colour/cpu_features.h"

namespace tarnwell::media {

class ColourConverter {
  public:
    ColourConverter();
    ~ColourConverter();

    ColourConverter(const ColourConverter&) = delete;
    ColourConverter& operator=(const ColourConverter&) = delete;

    // Frees both buffers, then allocates the primary buffer (width x height x 4 + 16 bytes, the
    // first width x height x 4 zeroed) and, with withSecond, a secondary one of the same size.
    // 1 done; 0 when an allocation fails (the object then has no buffers).
    int Allocate(int width, int height, int withSecond);
    void Free();
    bool HasBuffers() const { return m_noBuffers == 0; }
    std::uint8_t* Primary() const { return m_primary; }
    std::uint8_t* Secondary() const { return m_secondary; }

    // The conversions that write the primary buffer return it, or null when the object has no
    // buffers or the result would not fit in them.

    // Y (width x height bytes read without pitch), then width/2 x height/2 bytes of U and of V.
    std::uint8_t* ToContiguousI420(int width, int height, const std::uint8_t* const planes[3]);
    // Rows of width x 2 bytes, top-down; each chroma row serves two luma rows.
    std::uint8_t* I420ToYuy2(int width, int height, const std::uint8_t* const planes[3],
                             int lumaPitch, int chromaPitch);
    // Bottom-up B, G, R rows of width x 3 bytes; each chroma row serves two luma rows.
    std::uint8_t* I420ToRgb24(int width, int height, const std::uint8_t* const planes[3],
                              int lumaPitch, int chromaPitch);
    // Top-down YUY2 (widthPairs x 4 bytes a row) to bottom-up RGB24 by the JFIF tables.
    void Yuy2ToRgb24(int widthPairs, int height, const std::uint8_t* source,
                     std::uint8_t* destination);
    // Bottom-up RGB24 to top-down YUY2 by the JFIF tables; U and V of a pair come from its first
    // pixel.
    void Rgb24ToYuy2(int widthPairs, int height, const std::uint8_t* source,
                     std::uint8_t* destination);
    // YUY2 rows (sourcePitch bytes apart) to I420 in the primary buffer: Y rows lumaPitch apart,
    // then U and V planes of chromaHeight rows lumaPitch / 2 apart. When chromaHeight equals
    // lumaHeight every row's chroma is kept, otherwise only the even rows'.
    std::uint8_t* Yuy2ToI420(int width, int lumaHeight, int chromaHeight,
                             const std::uint8_t* source, int lumaPitch, int sourcePitch);

    // The processor decides the path; tests and benchmarks may force either.
    void SetFastPath(bool fast) { m_fastPath = fast; }
    bool FastPath() const { return m_fastPath; }

  private:
    bool Fits(std::size_t bytes) const { return m_noBuffers == 0 && bytes <= m_capacity; }

    const CpuFeatures& m_cpu;  // the process-wide flags, which choose the path
    std::uint8_t* m_primary = nullptr;
    std::uint8_t* m_secondary = nullptr;
    int m_noBuffers = 1;
    std::size_t m_capacity = 0;  // usable bytes of each buffer
    bool m_fastPath = false;
    const colour::RowKernels* m_kernels = nullptr;
};

}  // namespace tarnwell::media
