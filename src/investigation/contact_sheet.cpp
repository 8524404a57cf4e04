#include "investigation/contact_sheet.h"

#include <QFont>
#include <QPainter>
#include <algorithm>

#include "investigation/recorded_time.h"
#include "investigation/recording_access.h"
#include "investigation/thumbnails.h"
#include "media/image/still_image_writer.h"

namespace tarnwell::investigation {
namespace {

// The grid of small pictures with their captions.
QImage Compose(const std::vector<QImage>& thumbs, const std::vector<SheetPicture>& pictures,
               const SheetOptions& options) {
    const int tw = thumbs.front().width();
    const int th = thumbs.front().height();
    const int captionHeight = 16;
    const int gap = 4;
    const int columns =
        std::max(1, std::min<int>(options.columns, static_cast<int>(thumbs.size())));
    const int rows = (static_cast<int>(thumbs.size()) + columns - 1) / columns;
    QImage sheet(gap + columns * (tw + gap), gap + rows * (th + captionHeight + gap),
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
        painter.drawText(
            QRect(x, y + th, tw, captionHeight), Qt::AlignCenter,
            QString::fromStdString(caption.substr(std::min<std::size_t>(11, caption.size()))));
    }
    painter.end();
    return sheet;
}

// The index's pictures due for the sheet: the first at or after every every_ms, as the picker
// takes them while decoding.
bool FromIndex(const FileIndex& index, const ssf::FileInfoChunk& info, const SheetOptions& options,
               std::vector<QImage>& thumbs, std::vector<SheetPicture>& pictures) {
    std::uint32_t next_ms = 0;
    for (const IndexThumbnail& t : index.thumbnails) {
        if (t.time_ms < next_ms) continue;
        std::optional<QImage> image = DecodeThumbnail(t.jpeg);
        if (!image) return false;
        thumbs.push_back(std::move(*image));
        pictures.push_back({t.time_ms, RecordedTimeText(info, t.time_ms)});
        next_ms = (t.time_ms / options.every_ms + 1) * options.every_ms;
    }
    return true;
}

}  // namespace

bool IndexServesSheet(const FileIndex& index, const SheetOptions& options) {
    return index.thumbnailEvery_ms != 0 && options.every_ms % index.thumbnailEvery_ms == 0 &&
           index.thumbnailWidth == options.thumbnailWidth && !index.thumbnails.empty();
}

bool MakeContactSheet(const std::filesystem::path& path, const std::optional<std::string>& password,
                      const SheetOptions& options, QImage& sheet,
                      std::vector<SheetPicture>& pictures, std::string& error,
                      const FileIndex* index, bool* fromIndex) {
    if (fromIndex != nullptr) *fromIndex = false;
    ssf::RecordingReader reader;
    if (!OpenRecording(path, password, reader, error)) return false;
    const ssf::FileInfoChunk info = reader.Parser().FileInfo();
    std::vector<QImage> thumbs;
    pictures.clear();
    const bool useIndex = index != nullptr && IndexServesSheet(*index, options) &&
                          FromIndex(*index, info, options, thumbs, pictures);
    if (fromIndex != nullptr) *fromIndex = useIndex;
    if (!useIndex) {
        thumbs.clear();
        pictures.clear();
        ThumbnailPicker picker(reader.Parser().VideoInfo().guid, options.every_ms,
                               options.thumbnailWidth);
        ssf::RecordUnit unit;
        bool atEnd = false;
        while (reader.Next(unit, atEnd) > 0) {
            if (unit.stream != reader.VideoStream()) continue;
            if (std::optional<QImage> small = picker.Offer(unit)) {
                thumbs.push_back(std::move(*small));
                pictures.push_back({unit.time_ms, RecordedTimeText(info, unit.time_ms)});
            }
        }
    }
    if (thumbs.empty()) {
        error = "no picture of the recording could be decoded";
        return false;
    }
    sheet = Compose(thumbs, pictures, options);
    return true;
}

bool WriteSheet(const QImage& sheet, const std::filesystem::path& out) {
    const QImage bgr = sheet.convertToFormat(QImage::Format_BGR888);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bgr.width()) * bgr.height() * 3);
    const std::size_t row = static_cast<std::size_t>(bgr.width()) * 3;
    for (int r = 0; r < bgr.height(); ++r) {
        std::copy_n(bgr.constScanLine(bgr.height() - 1 - r), row,
                    pixels.data() + static_cast<std::size_t>(r) * row);
    }
    return media::WriteStillImage(out.c_str(), pixels.data(), bgr.width(), bgr.height(), 90,
                                  nullptr) == 1;
}

}  // namespace tarnwell::investigation
