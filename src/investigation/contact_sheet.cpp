/*
 * Builds a grid of captioned thumbnails from a recording and writes it out as an image.
 * MakeContactSheet reads the records in order, decodes a key frame whenever the next time slot is
 * due, and keeps only the shrunken picture. The grid is laid out after reading, because its size
 * depends on how many pictures were obtained. WriteSheet then repacks the finished sheet for the
 * still-image writer.
 */
#include "investigation/contact_sheet.h"

#include <QFont>
#include <QPainter>
#include <algorithm>

#include "investigation/picture_decoder.h"
#include "investigation/recorded_time.h"
#include "investigation/recording_access.h"
#include "media/image/still_image_writer.h"

namespace tarnwell::investigation {
namespace {

// The colour sums can leave the byte range: luma 255 with neutral chroma gives (298 * 239 + 128)
// >> 8 = 278, which would wrap to 22 without the clamp.
std::uint8_t Clamp(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// A thumbnail of a decoded I420 picture, by sampling (what a glance needs, no more).
QImage Thumbnail(const DecodedPicture& p, int thumbWidth) {
    const int width = p.width;
    const int height = p.height;
    // Small pictures are never enlarged. A 704 x 576 picture at width 176 becomes 176 x 144.
    const int tw = std::min(thumbWidth, width);
    const int th = std::max(1, height * tw / std::max(1, width));
    QImage image(tw, th, QImage::Format_RGB888);
    for (int r = 0; r < th; ++r) {
        const int sr = r * height / th;
        std::uint8_t* out = image.scanLine(r);
        for (int c = 0; c < tw; ++c) {
            const int sc = c * width / tw;
            // Video-range luma starts at 16 and chroma is centred on 128. The factors below are
            // the BT.601 ones times 256, hence the + 128 for rounding and the shift by 8.
            const int yy = p.y[static_cast<std::ptrdiff_t>(sr) * p.lumaPitch + sc] - 16;
            // I420 halves chroma both ways, so each 2 x 2 block of luma samples shares one chroma
            // sample.
            const std::ptrdiff_t ci = static_cast<std::ptrdiff_t>(sr / 2) * p.chromaPitch + sc / 2;
            const int uu = p.u[ci] - 128;
            const int vv = p.v[ci] - 128;
            out[3 * c] = Clamp((298 * yy + 409 * vv + 128) >> 8);
            out[3 * c + 1] = Clamp((298 * yy - 100 * uu - 208 * vv + 128) >> 8);
            out[3 * c + 2] = Clamp((298 * yy + 516 * uu + 128) >> 8);
        }
    }
    return image;
}

}  // namespace

bool MakeContactSheet(const std::filesystem::path& path, const std::optional<std::string>& password,
                      const SheetOptions& options, QImage& sheet,
                      std::vector<SheetPicture>& pictures, std::string& error) {
    ssf::RecordingReader reader;
    if (!OpenRecording(path, password, reader, error)) return false;
    const ssf::FileInfoChunk info = reader.Parser().FileInfo();
    PictureDecoder decoder(reader.Parser().VideoInfo().guid);
    std::vector<QImage> thumbs;
    pictures.clear();
    std::uint32_t next_ms = 0;
    ssf::RecordUnit unit;
    bool atEnd = false;
    while (reader.Next(unit, atEnd) > 0) {
        if (unit.stream != reader.VideoStream() || !unit.keyFrame || unit.time_ms < next_ms)
            continue;
        bool got = false;
        // One key frame may yield more than one picture; the first is kept.
        const PictureFn take = [&](const DecodedPicture& p) {
            if (got) return;
            got = true;
            thumbs.push_back(Thumbnail(p, options.thumbnailWidth));
        };
        if (!decoder.Decode(unit.payload, unit.size, unit.time_ms, take)) continue;
        // Restart takes the callback too, so a picture handed over only now still counts, and the
        // next key frame starts afresh.
        decoder.Restart(take);
        // `next_ms` stays put when nothing came out, so the following key frame gets its chance at
        // the same slot.
        if (!got) continue;
        pictures.push_back({unit.time_ms, RecordedTimeText(info, unit.time_ms)});
        // Moves to the next multiple of the interval, not one interval on from this frame: 125000
        // with 60000 gives (2 + 1) * 60000 = 180000, so late key frames do not make the slots
        // drift.
        next_ms = (unit.time_ms / options.every_ms + 1) * options.every_ms;
    }
    if (thumbs.empty()) {
        error = "no picture of the recording could be decoded";
        return false;
    }
    // The first thumbnail sets the cell size for the whole grid.
    const int tw = thumbs.front().width();
    const int th = thumbs.front().height();
    const int captionHeight = 16;
    const int gap = 4;
    // Fewer pictures than columns narrow the sheet instead of leaving empty cells.
    const int columns =
        std::max(1, std::min<int>(options.columns, static_cast<int>(thumbs.size())));
    // Rounds up: 13 pictures in 6 columns need (13 + 5) / 6 = 3 rows.
    const int rows = (static_cast<int>(thumbs.size()) + columns - 1) / columns;
    sheet = QImage(gap + columns * (tw + gap), gap + rows * (th + captionHeight + gap),
                   QImage::Format_RGB888);
    sheet.fill(QColor(32, 32, 32));
    QPainter painter(&sheet);
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(Qt::white);
    for (std::size_t i = 0; i < thumbs.size(); ++i) {
        const int x = gap + static_cast<int>(i % columns) * (tw + gap);
        const int y = gap + static_cast<int>(i / columns) * (th + captionHeight + gap);
        painter.drawImage(x, y, thumbs[i]);
        // The time of day is what a glance looks for; the date is the same all hour.
        const std::string& caption = pictures[i].caption;
        // The first 11 characters of the caption are left out. The min matters for shorter
        // captions: substr throws when its start lies past the end, and here it gives an empty
        // string.
        painter.drawText(
            QRect(x, y + th, tw, captionHeight), Qt::AlignCenter,
            QString::fromStdString(caption.substr(std::min<std::size_t>(11, caption.size()))));
    }
    painter.end();
    return true;
}

bool WriteSheet(const QImage& sheet, const std::filesystem::path& out) {
    const QImage bgr = sheet.convertToFormat(QImage::Format_BGR888);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bgr.width()) * bgr.height() * 3);
    // QImage pads its scan lines to four bytes while this buffer is packed tightly, so rows must
    // be copied one at a time.
    const std::size_t row = static_cast<std::size_t>(bgr.width()) * 3;
    for (int r = 0; r < bgr.height(); ++r) {
        // The bottom row goes first: the buffer handed to the writer is stored bottom-up.
        std::copy_n(bgr.constScanLine(bgr.height() - 1 - r), row,
                    pixels.data() + static_cast<std::size_t>(r) * row);
    }
    return media::WriteStillImage(out.c_str(), pixels.data(), bgr.width(), bgr.height(), 90,
                                  nullptr) == 1;
}

}  // namespace tarnwell::investigation
