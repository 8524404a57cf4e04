#pragma once
// PicturePrinter: "Print" on the selected channel. The picture the window copied goes on one
// page laid out on 750 x 1000 units (scaled alike in both directions, centred on the printable
// area): the header picture at (55, 10), the picture in the box of 640 x 480 units at (55, 120)
// — keeping its own ratio when "Use Original Ratio Print" is on (field-sized pictures count at
// double height), filling the box otherwise — the separators at (55, 650) and (55, 840), the
// heading "[ Image Information  ]" centred on 685, the save date, save time, camera number and
// title at x 200 on 720, 750, 780 and 810, and the footer picture at (55, 910).
//
// The print dialog runs through a replaceable function (tests print to PDF without it); Cancel
// prints nothing. A page that cannot be started shows "Could not start page (printing)".
//
// Threads: GUI thread. Ownership: the prompter and the resources are borrowed.

#include <QDateTime>
#include <QRectF>
#include <functional>
#include <optional>

#include "app/snapshot/channel_picture.h"

class QPainter;
class QPrinter;
class QWidget;

namespace tarnwell::app {

class Prompter;
struct ViewerResources;

// Where the picture goes inside the 640 x 480 box, in page units.
QRectF PictureBox(int width, int height, bool originalRatio);

class PicturePrinter {
  public:
    // Shows the print dialog for `printer`; true on Print.
    using PrintDialogRunner = std::function<bool(QPrinter& printer, QWidget* parent)>;

    PicturePrinter(Prompter& prompter, const ViewerResources& resources);

    void SetPrintDialogRunner(PrintDialogRunner runner) { m_runDialog = std::move(runner); }
    // The moment the page says it was printed; the current time by default.
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // True when a page was printed. `printer` is the one the dialog sets up.
    bool Print(QWidget* parent, QPrinter& printer, const std::optional<ChannelPicture>& picture,
               bool originalRatio);

    // Draws the page on a painter already begun on the printer.
    void DrawPage(QPainter& painter, const QRectF& printable, const ChannelPicture& picture,
                  bool originalRatio) const;

  private:
    Prompter& m_prompter;
    const ViewerResources& m_resources;
    PrintDialogRunner m_runDialog;
    std::function<QDateTime()> m_clock;
};

}  // namespace tarnwell::app
