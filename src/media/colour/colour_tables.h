#pragma once
// The JFIF YCbCr <-> RGB tables as the JPEG reference library builds them (16 fractional bits).
// Built once per process on first use; read-only afterwards, so any thread may read them.

#include <cstdint>

namespace tarnwell::media::colour {

struct JfifTables {
    // Inverse (YCbCr -> RGB), indexed by the 8-bit chroma sample.
    std::int32_t crToR[256];  // (91881 * x + 32768) >> 16, x = i - 128
    std::int32_t cbToB[256];  // (116130 * x + 32768) >> 16
    std::int32_t crToG[256];  // -46802 * x
    std::int32_t cbToG[256];  // -22554 * x + 32768
    // Forward (RGB -> YCbCr), indexed by the 8-bit colour sample; sums are shifted right by 16.
    std::int32_t rToY[256], gToY[256], bToY[256];     // 19595, 38470, 7471 (+32768 in bToY)
    std::int32_t rToCb[256], gToCb[256], bToCb[256];  // -11059, -21709, 32768 (+128*65536+32767)
    std::int32_t gToCr[256], bToCr[256];  // -27439, -5329 (+128*65536+32767); R uses bToCb
};

const JfifTables& Tables();

}  // namespace tarnwell::media::colour
