/*
 * Prints one channel picture on a page with header, footer and text lines. Print checks that there
 * is a picture, runs the print dialog, starts the painter and hands over to DrawPage, which scales
 * a fixed page layout to the printable area. PictureBox works in the same page units and decides
 * where the picture goes. The dialog and the clock are called through stored functions that the
 * constructor fills with defaults.
 */
#include "app/snapshot/picture_printer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "app/snapshot/snapshot_image.h"
#include "base/prompts/prompter.h"
#include "base/strings/string_table.h"
#include "base/texts.h"
#include "base/viewer_resources.h"
#include "media/image/bitmap_painter.h"
#include "media/image/bitmap_picture.h"

namespace tarnwell::app {
namespace {

constexpr double kPageWidth = 750, kPageHeight = 1000;
constexpr double kBoxX = 55, kBoxY = 120, kBoxWidth = 640, kBoxHeight = 480;

QImage ToImage(const media::BitmapPicture* picture) {
    if (picture == nullptr || picture->IsEmpty()) return {};
    media::RgbBufferPainter buffer(picture->Width(), picture->Height());
    picture->Draw(buffer, 0, 0, 0, 0);
    // The row length is given because QImage otherwise expects rows padded to four bytes, while
    // this buffer is read as packed, three bytes a pixel.
    QImage image(buffer.Rgb().data(), buffer.Width(), buffer.Height(), buffer.Width() * 3,
                 QImage::Format_RGB888);
    return image.copy();  // the buffer goes with this function
}

}  // namespace

// Fits the picture into the 640 x 480 box, keeping its shape and centring it. When IsHalfHeight is
// false, 1920 x 1080 gives r = 1.78; 480 * r is over 640, so the height becomes 360 and the top
// 180. 704 x 576 gives r = 1.22, so the width becomes about 587 and the left edge about 82. A
// half-height picture counts its height twice.
QRectF PictureBox(int width, int height, bool originalRatio) {
    const QRectF box(kBoxX, kBoxY, kBoxWidth, kBoxHeight);
    if (!originalRatio || width <= 0 || height <= 0) return box;
    const double r =
        static_cast<double>(width) / (IsHalfHeight(width, height) ? 2 * height : height);
    if (kBoxHeight * r > kBoxWidth) {
        const double h = kBoxWidth / r;
        return QRectF(kBoxX, kBoxY + (kBoxHeight - h) / 2, kBoxWidth, h);
    }
    const double w = kBoxHeight * r;
    return QRectF(kBoxX + (kBoxWidth - w) / 2, kBoxY, w, kBoxHeight);
}

PicturePrinter::PicturePrinter(Prompter& prompter, const ViewerResources& resources)
    : m_prompter(prompter),
      m_resources(resources),
      m_runDialog([](QPrinter& printer, QWidget* parent) {
          QPrintDialog dialog(&printer, parent);
          return dialog.exec() == QDialog::Accepted;
      }),
      m_clock([] { return QDateTime::currentDateTime(); }) {}

// True means the painter also ended without error; no picture, a cancelled dialog and a failed
// start each return false, and the cancel shows no message here.
bool PicturePrinter::Print(QWidget* parent, QPrinter& printer,
                           const std::optional<ChannelPicture>& picture, bool originalRatio) {
    const QString caption = QCoreApplication::translate("app", kTextProgramTitle);
    if (!picture || picture->IsEmpty()) {
        m_prompter.Inform(
            parent, caption,
            QCoreApplication::translate("snapshot", "The channel has shown no picture yet."));
        return false;
    }
    if (!m_runDialog(printer, parent)) return false;
    printer.setDocName(StringText(kStrProgramTitle));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QPainter painter;
    const bool started = painter.begin(&printer);
    QGuiApplication::restoreOverrideCursor();
    if (!started) {
        MessagePrompt prompt{PromptIcon::kCritical, caption, StringText(kStrCannotStartPage)};
        m_prompter.Message(parent, prompt);
        return false;
    }
    DrawPage(painter, printer.pageLayout().paintRectPixels(printer.resolution()), *picture,
             originalRatio);
    return painter.end();
}

void PicturePrinter::DrawPage(QPainter& painter, const QRectF& printable,
                              const ChannelPicture& picture, bool originalRatio) const {
    // 750 x 1000 units, alike in both directions, centred on the printable area.
    const double scale = std::min(printable.width() / kPageWidth, printable.height() / kPageHeight);
    // On a 1500 x 2200 area the scale is 2, so the page takes 1500 x 2000 and 100 pixels stay free
    // above and below.
    painter.save();
    painter.translate(printable.left() + (printable.width() - kPageWidth * scale) / 2,
                      printable.top() + (printable.height() - kPageHeight * scale) / 2);
    painter.scale(scale, scale);

    // A missing or empty bitmap is skipped; others are drawn with one bitmap pixel to one page
    // unit.
    auto drawPicture = [&](const media::BitmapPicture* p, double y) {
        const QImage image = ToImage(p);
        if (!image.isNull())
            painter.drawImage(QRectF(kBoxX, y, image.width(), image.height()), image);
    };
    drawPicture(m_resources.printHeader.get(), 10);
    const QImage image = ChannelImage(picture, !picture.zoomed.isEmpty());
    // The box comes from the full picture's size even when zoomed, and the image is scaled to fill
    // it.
    painter.drawImage(PictureBox(picture.width, picture.height, originalRatio), image);
    drawPicture(m_resources.printSeparator.get(), 650);
    drawPicture(m_resources.printSeparator.get(), 840);
    drawPicture(m_resources.printFooter.get(), 910);

    // Texts in page units: the font is sized in units, not in the printer's points.
    QFont font = m_resources.informationFont;
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Each text stands on its line's top.
    auto text = [&](double x, double y, const QString& s) {
        painter.drawText(QRectF(x, y, kPageWidth - x, 30), Qt::AlignLeft | Qt::AlignTop, s);
    };
    painter.drawText(QRectF(0, 685, kPageWidth, 30), Qt::AlignHCenter | Qt::AlignTop,
                     m_resources.imageInformation);
    // Read once, so date and time belong to the same moment; this is the time of printing, not
    // picture.recorded.
    const QDateTime now = m_clock();
    const QLocale locale;
    // Rows are 30 units apart, the height of a text rectangle, so the last one ends at 840, where
    // the second separator starts.
    text(200, 720, m_resources.saveDate + locale.toString(now.date(), QLocale::ShortFormat));
    text(200, 750, m_resources.saveTime + locale.toString(now.time(), QLocale::ShortFormat));
    text(200, 780, m_resources.cameraNumber + QString::number(picture.channel));
    text(200, 810, m_resources.cameraTitle + picture.title);
    painter.restore();
}

}  // namespace tarnwell::app
