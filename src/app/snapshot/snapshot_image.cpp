/*
 * Turns a channel's planar YUV picture into an upright RGB QImage and builds the text band joined
 * below it. ChannelImage converts, flips, crops and then doubles the height, in that order.
 * InformationLines supplies the texts that WithInformationBand draws through InformationBand. No
 * state is kept between calls, and a failed conversion comes back as a null image.
 */
#include "app/snapshot/snapshot_image.h"

#include <QCoreApplication>
#include <QPainter>

#include "media/colour/colour_converter.h"
#include "media/image/picture_ops.h"

namespace tarnwell::app {

bool IsHalfHeight(int w, int h) {
    if ((w == 704 || w == 720 || w == 944 || w == 960) && (h == 240 || h == 288)) return true;
    if (w == 1280 && h == 352) return true;
    return w == 1920 && (h == 528 || h == 540);
}

QImage ChannelImage(const ChannelPicture& picture, bool zoomedPart) {
    if (picture.IsEmpty()) return {};
    const int w = picture.width, h = picture.height;
    media::ColourConverter converter;
    if (converter.Allocate(w, h, 0) == 0) return {};
    const std::uint8_t* planes[3] = {picture.y.data(), picture.u.data(), picture.v.data()};
    // The luma rows are w bytes apart and the rows of both chroma planes w / 2.
    const std::uint8_t* bgr = converter.I420ToRgb24(w, h, planes, w, w / 2);
    if (bgr == nullptr) return {};
    // Bottom-up B, G, R rows to a top-down RGB image.
    QImage image(w, h, QImage::Format_RGB888);
    for (int row = 0; row < h; ++row) {
        // With h = 480, output row 0 reads source row 479. Source rows are packed at w * 3 bytes,
        // while scanLine() allows for the padding QImage puts after a row.
        const std::uint8_t* from = bgr + static_cast<std::size_t>(h - 1 - row) * w * 3;
        std::uint8_t* to = image.scanLine(row);
        for (int x = 0; x < w; ++x) {
            to[x * 3] = from[x * 3 + 2];
            to[x * 3 + 1] = from[x * 3 + 1];
            to[x * 3 + 2] = from[x * 3];
        }
    }
    if (zoomedPart && !picture.zoomed.isEmpty()) {
        // Clipping to the picture matters because QImage::copy fills whatever lies outside the
        // image with blank pixels.
        image = image.copy(picture.zoomed.intersected(image.rect()));
    }
    // The test uses the full picture's size, not the crop's: a 300 x 100 part of a 704 x 240
    // picture still has to be doubled.
    if (!IsHalfHeight(w, h)) return image;
    // Double height through the up-scaler, on a width it accepts (a multiple of 4).
    const int sw = image.width(), sh = image.height();
    // Rounds up: a width of 702 gives 705 / 4 * 4 = 704, and 704 stays 704.
    const int dw = (sw + 3) / 4 * 4;
    std::vector<std::uint8_t> source(static_cast<std::size_t>(sw) * sh * 3);
    // QImage pads rows to a multiple of 4 bytes (702 pixels take 2106 bytes but 2108 in memory),
    // so the rows are repacked without gaps for the scaler.
    for (int row = 0; row < sh; ++row)
        std::copy_n(image.constScanLine(row), sw * 3, source.data() + std::size_t(row) * sw * 3);
    std::vector<std::uint8_t> temporary(static_cast<std::size_t>(dw) * sh * 3);
    std::vector<std::uint8_t> doubled(static_cast<std::size_t>(dw) * sh * 2 * 3);
    if (media::ScaleUpRgb24(0, 0, sw, sh, dw, sh * 2, sw, source.data(), doubled.data(),
                            temporary.data()) == 0) {
        // When the up-scaler refuses, Qt's plain scaling still gives the doubled height, so
        // callers see the same size either way.
        return image.scaled(sw, sh * 2);
    }
    QImage out(sw, sh * 2, QImage::Format_RGB888);
    // Rows in the doubled buffer are dw pixels long, but only the first sw are copied; for 702 the
    // two extra columns are dropped.
    for (int row = 0; row < sh * 2; ++row)
        std::copy_n(doubled.data() + std::size_t(row) * dw * 3, sw * 3, out.scanLine(row));
    return out;
}

QStringList InformationLines(const QString& fileName, const ChannelPicture& picture) {
    // Marked for the "snapshot" context, the one they are looked up in.
    const auto text = [](const char* source) {
        return QCoreApplication::translate("snapshot", source);
    };
    QString channel = picture.label;
    if (!picture.title.isEmpty()) channel.append(' ').append(picture.title);
    return {text(QT_TRANSLATE_NOOP("snapshot", " File Name : %1")).arg(fileName),
            text(QT_TRANSLATE_NOOP("snapshot", " Channel Title : %1")).arg(channel),
            text(QT_TRANSLATE_NOOP("snapshot", " Date/Time : %1")).arg(picture.timeText)};
}

QImage InformationBand(int width, const QStringList& lines, const QFont& font) {
    QImage band(width, kInformationBand_px, QImage::Format_RGB888);
    band.fill(Qt::white);
    QPainter painter(&band);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int lineHeight = kInformationBand_px / 3;
    // Each line gets 20 pixels, at y 0, 20 and 40; lines after the third are ignored.
    for (int i = 0; i < lines.size() && i < 3; ++i) {
        painter.drawText(QRect(0, i * lineHeight, width, lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    }
    return band;
}

QImage WithInformationBand(const QImage& image, const QStringList& lines, const QFont& font) {
    // The new image starts uninitialised; the picture and the band, which has the same width,
    // cover it between them.
    QImage out(image.width(), image.height() + kInformationBand_px, QImage::Format_RGB888);
    QPainter painter(&out);
    painter.drawImage(0, 0, image);
    painter.drawImage(0, image.height(), InformationBand(image.width(), lines, font));
    return out;
}

}  // namespace tarnwell::app
