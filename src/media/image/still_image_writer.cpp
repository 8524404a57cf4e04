/*
 * Turns a bottom-up B, G, R picture into a file, using libjpeg, libpng or a BMP header built by
 * hand. The format is settled before the file is opened, so an unknown format leaves an existing
 * file untouched. The chosen writer then sends the rows and reports success as a bool, without
 * closing the file. The public function closes it and deletes it unless both writing and closing
 * succeeded. Errors inside the two libraries jump back into the writer that called them, which
 * destroys its library object there.
 */
#include "media/image/still_image_writer.h"

#include <png.h>

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

namespace tarnwell::media {
namespace {

enum class Format { kUnknown, kJpeg, kPng, kBmp };

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold for non-ASCII bytes.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A given format wins even when the path's extension says something else.
Format FormatOf(const char* path, const char* format) {
    std::string name;
    if (format != nullptr) {
        name = Lower(format);
    } else {
        const std::string p = path;
        const std::size_t dot = p.find_last_of('.');
        const std::size_t slash = p.find_last_of("/\\");
        // A dot before the last slash belongs to a directory: "shots.v2/picture" has no extension
        // and is unknown.
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
            return Format::kUnknown;
        name = Lower(p.substr(dot + 1));
    }
    if (name == "jpg" || name == "jpeg") return Format::kJpeg;
    if (name == "png") return Format::kPng;
    if (name == "bmp") return Format::kBmp;
    return Format::kUnknown;
}

// Translates a top-down row number into the bottom-up memory order: with height 480, row 0 is the
// 480th row in memory. JPEG and PNG store the top row first and need this; BMP does not.
const std::uint8_t* Row(const std::uint8_t* pixels, int width, int height, int topDownRow) {
    return pixels + static_cast<std::size_t>(width) * 3 * (height - 1 - topDownRow);
}

// Writes the low byte first, as BMP requires, whatever the byte order of the machine.
void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

bool WriteBmp(std::FILE* f, const std::uint8_t* pixels, int width, int height) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes of pixels and a
    // row of 16.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height);
    std::uint8_t header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, 54 + imageBytes);
    // The pixels start after the 14-byte file header and the 40-byte information header.
    Put32(header + 10, 54);
    Put32(header + 14, 40);
    Put32(header + 18, static_cast<std::uint32_t>(width));
    // A positive height tells BMP readers that the rows run bottom-up, which matches the memory
    // order.
    Put32(header + 22, static_cast<std::uint32_t>(height));
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    Put32(header + 34, imageBytes);
    Put32(header + 38, 2835);  // 72 dots per inch
    Put32(header + 42, 2835);
    if (std::fwrite(header, 1, sizeof header, f) != sizeof header) return false;
    // Our pixels are already bottom-up B, G, R: only the row padding differs.
    std::vector<std::uint8_t> row(rowBytes, 0);
    for (int y = 0; y < height; ++y) {
        // Only the pixel bytes are overwritten, so the padding at the end of the row keeps its
        // initial zeros.
        std::memcpy(row.data(), pixels + static_cast<std::size_t>(width) * 3 * y,
                    static_cast<std::size_t>(width) * 3);
        if (std::fwrite(row.data(), 1, rowBytes, f) != rowBytes) return false;
    }
    return true;
}

// The manager must stay the first member: libjpeg hands back a pointer to it, and OnJpegError
// converts that pointer to the whole structure.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return, and its default ends the process. The jump
// goes back to the setjmp in WriteJpeg.
void OnJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

bool WriteJpeg(std::FILE* f, const std::uint8_t* pixels, int width, int height, int quality) {
    jpeg_compress_struct c{};
    JpegError error{};
    c.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    // Set before jpeg_create_compress because that call can already report an error. The zeroed
    // structure lets jpeg_destroy_compress cope with one that was never fully created.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_compress(&c);
        return false;
    }
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    // A libjpeg-turbo colour space that takes B, G, R directly, so no swapped copy is needed. It
    // must be set before jpeg_set_defaults, which derives the file's colour space from it.
    c.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    // Must follow jpeg_set_defaults, which would otherwise put the default quality tables back.
    jpeg_set_quality(&c, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&c, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(Row(pixels, width, height, static_cast<int>(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

bool WritePng(std::FILE* f, const std::uint8_t* pixels, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Created before setjmp, so that a jump out of libpng does not skip its destructor.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The file holds R, G, B as the header declares; this makes libpng swap the bytes of each
    // pixel while writing.
    png_set_bgr(png);
    for (int y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(Row(pixels, width, height, y));
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

int WriteStillImage(const char* path, const std::uint8_t* pixels, int width, int height,
                    int quality, const char* format) {
    // 65500 is libjpeg's largest picture side; the limit is applied to all three formats.
    if (path == nullptr || pixels == nullptr || width <= 0 || height <= 0 || width > 65500 ||
        height > 65500) {
        return 0;
    }
    const Format kind = FormatOf(path, format);
    if (kind == Format::kUnknown) return 0;
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return 0;
    bool ok = false;
    switch (kind) {
        case Format::kJpeg:
            ok = WriteJpeg(f, pixels, width, height, quality);
            break;
        case Format::kPng:
            ok = WritePng(f, pixels, width, height);
            break;
        case Format::kBmp:
            ok = WriteBmp(f, pixels, width, height);
            break;
        case Format::kUnknown:
            break;
    }
    // fclose comes first in the expression so that it runs even after a failed write. It also
    // flushes the last buffered data, so a full disk may show up only here.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) std::remove(path);
    return ok ? 1 : 0;
}

}  // namespace tarnwell::media
