#include "media/colour/colour_tables.h"

namespace tarnwell::media::colour {
namespace {

constexpr std::int32_t kOneHalf = 1 << 15;
constexpr std::int32_t kChromaOffset = (128 << 16) + kOneHalf - 1;

JfifTables Build() {
    JfifTables t{};
    for (int i = 0; i < 256; ++i) {
        const std::int32_t x = i - 128;
        t.crToR[i] = (91881 * x + kOneHalf) >> 16;
        t.cbToB[i] = (116130 * x + kOneHalf) >> 16;
        t.crToG[i] = -46802 * x;
        t.cbToG[i] = -22554 * x + kOneHalf;

        t.rToY[i] = 19595 * i;
        t.gToY[i] = 38470 * i;
        t.bToY[i] = 7471 * i + kOneHalf;
        t.rToCb[i] = -11059 * i;
        t.gToCb[i] = -21709 * i;
        // The B weight of Cb and the R weight of Cr are both 32768: one table serves both.
        t.bToCb[i] = 32768 * i + kChromaOffset;
        t.gToCr[i] = -27439 * i;
        t.bToCr[i] = -5329 * i;
    }
    return t;
}

}  // namespace

const JfifTables& Tables() {
    static const JfifTables tables = Build();
    return tables;
}

}  // namespace tarnwell::media::colour
