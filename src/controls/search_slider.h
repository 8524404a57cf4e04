#pragma once
// The main form's search slider (and its other bitmap sliders): a channel picture with a thumb
// picture over it, moved with the mouse or the keyboard. Being a QAbstractSlider it carries the
// range, the position, the page step and the accessible slider interface; this class adds its
// pictures, the position/pixel arithmetic of slider_geometry.h and two signals:
//   dragMoved(position)    while the thumb is dragged, each time the position changes;
//   moveFinished(position) once when the mouse button is released, and after each keyboard move
//                          or wheel notch (a notch moves a sixtieth of the range, at least 1).
// Its owner seeks on moveFinished; dragMoved is for following the thumb (a seek per pixel would
// make every channel jump back on each mouse move).
//
// GUI thread only; a child widget owned by its parent.

#include <QAbstractSlider>
#include <QMargins>
#include <QPixmap>
#include <string_view>

namespace tarnwell::controls {

class SearchSlider : public QAbstractSlider {
    Q_OBJECT

  public:
    explicit SearchSlider(QWidget* parent = nullptr);

    // The channel's margins inside the control; the thumb travels between them.
    void SetMargins(const QMargins& margins);
    QMargins Margins() const { return m_margins; }

    // Pictures: the channel is stretched over the control; `active` is the channel while it has
    // the keyboard, the thumb while it is dragged. A null picture falls back to a plain drawing.
    void SetChannelPictures(const QPixmap& normal, const QPixmap& active, const QPixmap& disabled);
    void SetThumbPictures(const QPixmap& normal, const QPixmap& active, const QPixmap& disabled);
    // The search slider's own pictures from the application's catalogue, or another bitmap
    // slider's (the form's speed and volume sliders look and act the same way).
    void UseCataloguePictures();
    void UseCataloguePictures(std::string_view channel, std::string_view thumb);

    // A dotted frame around the control while it has the keyboard.
    void SetDrawInputFrame(bool on);
    // A level (the volume): the channel is lit from the minimum up to the thumb and dim beyond
    // it (the disabled channel picture), so the filled part is the level reached.
    void SetFillUpToThumb(bool on);

    bool IsDragging() const { return m_dragging; }
    // Where the thumb's centre is drawn for the current position (in control pixels).
    int ThumbCentrePixel() const;
    int ThumbExtent() const;  // thumb width (height when vertical)

    QSize sizeHint() const override;

  signals:
    void dragMoved(int position);
    void moveFinished(int position);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    struct Axis;
    int PointerPixel(const QPoint& point) const;
    void DragTo(int pointerPixel);
    void PaintThumb(QPainter& painter) const;

    QMargins m_margins;
    QPixmap m_channel[3];  // normal, active, disabled
    QPixmap m_thumb[3];
    bool m_dragging = false;
    int m_wheelAngle = 0;  // eighths of a degree not yet a whole notch
    int m_dragOffset = 0;
    bool m_drawInputFrame = true;
    bool m_fillUpToThumb = false;
};

}  // namespace tarnwell::controls
