// Arbitrary ".bmp" files for BitmapPicture: load, read every pixel it says it has, and draw it
// stretched.

#include <cstddef>
#include <cstdint>

#include "media/image/bitmap_picture.h"

namespace {
void Quiet(const std::string&) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tarnwell::media::SetBitmapMessageSink(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarnwell::media::BitmapPicture picture(data, size, "fuzz.bmp");
    if (picture.IsEmpty()) return 0;
    if (picture.PixelBytes() > 0) {
        volatile std::uint8_t last = picture.Pixels()[picture.PixelBytes() - 1];
        (void)last;
    }
    tarnwell::media::RgbBufferPainter painter(24, 16);
    picture.Draw(painter, -3, 2, 0, 0);
    picture.Draw(painter, 0, 0, 24, 16);
    return 0;
}
