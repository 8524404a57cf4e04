#include "controls/search_slider.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

#include "base/pictures/pictures.h"
#include "controls/slider_geometry.h"
#include "controls/texts.h"

namespace tarnwell::controls {
namespace {

// Thumb size when no thumb picture is set: the catalogue's thumb.
constexpr int kPlainThumbWidth = 11;
constexpr int kPlainThumbHeight = 15;
constexpr int kDefaultPageStep = 20;

enum PictureIndex { kNormal = 0, kActive = 1, kDisabled = 2 };

// Size in layout units, not stored pixels: a 22 x 30 pixmap with a device pixel ratio of 2
// measures 11 x 15.
QSize LogicalSize(const QPixmap& pixmap) {
    return pixmap.isNull() ? QSize() : pixmap.deviceIndependentSize().toSize();
}

}  // namespace

SearchSlider::SearchSlider(QWidget* parent) : QAbstractSlider(parent) {
    setOrientation(Qt::Horizontal);
    setRange(0, 100);
    setValue(0);
    setPageStep(kDefaultPageStep);
    setSingleStep(1);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QCoreApplication::translate(kTextContext, kTextSearchPosition));
    // Any change of range or position moves the thumb.
    connect(this, &QAbstractSlider::valueChanged, this, qOverload<>(&QWidget::update));
    // QWidget::update is overloaded; qOverload<>() picks the form without parameters, and the
    // signal's arguments are dropped.
    connect(this, &QAbstractSlider::rangeChanged, this, qOverload<>(&QWidget::update));
}

void SearchSlider::SetMargins(const QMargins& margins) {
    m_margins = margins;
    update();
}

void SearchSlider::SetChannelPictures(const QPixmap& normal, const QPixmap& active,
                                      const QPixmap& disabled) {
    m_channel[kNormal] = normal;
    m_channel[kActive] = active;
    m_channel[kDisabled] = disabled;
    update();
}

// The normal picture does more than paint: ThumbExtent takes the thumb's length along the axis
// from it, so replacing it also changes the travel and the pixel of a position.
void SearchSlider::SetThumbPictures(const QPixmap& normal, const QPixmap& active,
                                    const QPixmap& disabled) {
    m_thumb[kNormal] = normal;
    m_thumb[kActive] = active;
    m_thumb[kDisabled] = disabled;
    update();
}

void SearchSlider::UseCataloguePictures() {
    UseCataloguePictures("search_channel", "search_thumb");
}

void SearchSlider::UseCataloguePictures(std::string_view channel, std::string_view thumb) {
    using app::LoadPicture;
    using app::PictureState;
    const qreal ratio = devicePixelRatioF();
    SetChannelPictures(LoadPicture(channel, PictureState::kNormal, ratio),
                       LoadPicture(channel, PictureState::kActive, ratio),
                       LoadPicture(channel, PictureState::kDisabled, ratio));
    SetThumbPictures(LoadPicture(thumb, PictureState::kNormal, ratio),
                     LoadPicture(thumb, PictureState::kActive, ratio),
                     LoadPicture(thumb, PictureState::kDisabled, ratio));
}

void SearchSlider::SetDrawInputFrame(bool on) {
    m_drawInputFrame = on;
    update();
}

// Maps either orientation onto one axis, so the arithmetic needs no vertical case; as a nested
// type it may read m_margins.
struct SearchSlider::Axis {
    static SliderAxis Of(const SearchSlider& s) {
        SliderAxis axis;
        const bool horizontal = s.orientation() == Qt::Horizontal;
        axis.length = horizontal ? s.width() : s.height();
        axis.marginStart = horizontal ? s.m_margins.left() : s.m_margins.top();
        axis.marginEnd = horizontal ? s.m_margins.right() : s.m_margins.bottom();
        axis.thumb = s.ThumbExtent();
        axis.minimum = s.minimum();
        axis.maximum = s.maximum();
        return axis;
    }
};

// The active and disabled pictures do not count here, so the thumb keeps its length when its state
// changes. Without a picture it is 11 pixels long on either axis.
int SearchSlider::ThumbExtent() const {
    const QSize size = LogicalSize(m_thumb[kNormal]);
    if (orientation() == Qt::Horizontal) return size.isEmpty() ? kPlainThumbWidth : size.width();
    return size.isEmpty() ? kPlainThumbWidth : size.height();
}

int SearchSlider::ThumbCentrePixel() const {
    return ThumbCentre(Axis::Of(*this), value());
}

QSize SearchSlider::sizeHint() const {
    const QSize channel = LogicalSize(m_channel[kNormal]);
    if (!channel.isEmpty()) return channel;
    return orientation() == Qt::Horizontal ? QSize(200, kPlainThumbHeight)
                                           : QSize(kPlainThumbHeight, 200);
}

int SearchSlider::PointerPixel(const QPoint& point) const {
    return orientation() == Qt::Horizontal ? point.x() : point.y();
}

void SearchSlider::DragTo(int pointerPixel) {
    const SliderAxis axis = Axis::Of(*this);
    const int centre = ClampCentre(axis, pointerPixel - m_dragOffset);
    // Several positions can share a pixel. With 0..1000 over 100 pixels of travel and an 11-pixel
    // thumb, position 505 is drawn at centre 55, but PositionAt(55) gives 500; without this
    // return, a mere click on the thumb would move the position.
    if (centre == ThumbCentre(axis, value())) return;
    const int position = static_cast<int>(PositionAt(axis, centre));
    // With fewer positions than pixels the centre can change while the nearest position does not;
    // dragMoved stays silent then.
    if (position == value()) return;
    setValue(position);
    emit dragMoved(value());
}

void SearchSlider::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Set before DragTo, so that a slot called during the jump already sees IsDragging() as true.
    m_dragging = true;
    // On the thumb the grip keeps its place under the pointer; beside it the thumb jumps so
    // that its centre is under the pointer.
    const int pointer = PointerPixel(event->position().toPoint());
    const int centre = ThumbCentrePixel();
    const int half = ThumbExtent() / 2;
    // With the centre at 55 and an 11-pixel thumb, a press at 58 stores 3 and DragTo finds the
    // centre unchanged; a press at 80 stores 0 and the centre goes to 80.
    m_dragOffset = (pointer >= centre - half && pointer <= centre + half) ? pointer - centre : 0;
    DragTo(pointer);
    // The thumb changes to its active look even when the press did not change the position.
    update();
    event->accept();
}

void SearchSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging || !isEnabled()) {
        event->ignore();
        return;
    }
    DragTo(PointerPixel(event->position().toPoint()));
    event->accept();
}

void SearchSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Cleared before the signal, so that a slot of moveFinished sees the drag as over. The signal
    // follows a click that moved nothing, too.
    m_dragging = false;
    update();
    event->accept();
    if (isEnabled()) emit moveFinished(value());
}

// Computes the target in 64 bits, because a position near the int limit plus a page step would
// overflow. Page Up and Up go back, Page Down and Down go forward, the reverse of
// QAbstractSlider's default, so these keys must not reach the base class.
void SearchSlider::keyPressEvent(QKeyEvent* event) {
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    const std::int64_t position = value();
    std::int64_t target = position;
    switch (event->key()) {
        case Qt::Key_PageUp:
            target = position - pageStep();
            break;
        case Qt::Key_PageDown:
            target = position + pageStep();
            break;
        case Qt::Key_Home:
            target = minimum();
            break;
        case Qt::Key_End:
            target = maximum();
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            // The arrow keys step by a fixed 1; changing singleStep does not affect them.
            target = position + 1;
            break;
        case Qt::Key_Left:
        case Qt::Key_Up:
            target = position - 1;
            break;
        default:
            QAbstractSlider::keyPressEvent(event);
            return;
    }
    // At 95 of 0..100 a page step of 20 aims at 115 and lands on 100. moveFinished follows even
    // when the position was already at the end, and again for each repeat of a held key.
    setValue(static_cast<int>(
        std::clamp<std::int64_t>(target, minimum(), std::max(minimum(), maximum()))));
    event->accept();
    emit moveFinished(value());
}

void SearchSlider::wheelEvent(QWheelEvent* event) {
    if (!isEnabled() || m_dragging) {
        event->ignore();
        return;
    }
    m_wheelAngle +=
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    const int notches = m_wheelAngle / 120;  // a notch is 120 eighths of a degree
    if (notches == 0) {
        event->accept();  // a touchpad's part of a notch: kept until it adds up
        return;
    }
    m_wheelAngle -= notches * 120;
    const std::int64_t step = std::max<std::int64_t>(
        singleStep(), (static_cast<std::int64_t>(maximum()) - minimum()) / 60);
    const std::int64_t target = static_cast<std::int64_t>(value()) + notches * step;
    setValue(static_cast<int>(
        std::clamp<std::int64_t>(target, minimum(), std::max(minimum(), maximum()))));
    event->accept();
    emit moveFinished(value());
}

void SearchSlider::SetFillUpToThumb(bool on) {
    m_fillUpToThumb = on;
    update();
}

// The channel's picture and the dotted frame depend on the focus, hence a repaint here and in
// focusOutEvent.
void SearchSlider::focusInEvent(QFocusEvent* event) {
    QAbstractSlider::focusInEvent(event);
    update();
}

void SearchSlider::focusOutEvent(QFocusEvent* event) {
    QAbstractSlider::focusOutEvent(event);
    update();
}

void SearchSlider::PaintThumb(QPainter& painter) const {
    const int index = !isEnabled() ? kDisabled : (m_dragging ? kActive : kNormal);
    const QPixmap& picture = m_thumb[index].isNull() ? m_thumb[kNormal] : m_thumb[index];
    const int extent = ThumbExtent();
    // Undoes the thumb / 2 that ThumbCentre adds: centre 55 with extent 11 starts at pixel 50.
    const int start = ThumbCentrePixel() - extent / 2;
    const bool horizontal = orientation() == Qt::Horizontal;
    const QRect box =
        horizontal ? QRect(start, 0, extent, height()) : QRect(0, start, width(), extent);
    if (!picture.isNull()) {
        const QSize size = LogicalSize(picture);
        // Along the axis the picture is fitted to the normal picture's extent; across it keeps its
        // own size and is centred.
        const QRect target =
            horizontal ? QRect(start, (height() - size.height()) / 2, extent, size.height())
                       : QRect((width() - size.width()) / 2, start, size.width(), extent);
        painter.drawPixmap(target, picture);
        return;
    }
    painter.fillRect(box.adjusted(0, 1, 0, -1),
                     m_dragging ? QColor(250, 250, 250) : QColor(200, 200, 200));
    painter.setPen(QColor(60, 60, 60));
    // A one-pixel outline reaches one pixel past its rectangle's size, so the box is a pixel
    // smaller each way than the fill and both end on the same edge.
    painter.drawRect(box.adjusted(0, 1, -1, -2));
}

void SearchSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool keyboard = hasFocus() && isEnabled();
    const int index = !isEnabled() ? kDisabled : (keyboard ? kActive : kNormal);
    const QPixmap& channel = m_channel[index].isNull() ? m_channel[kNormal] : m_channel[index];
    if (!channel.isNull()) {
        const QPixmap& dim = m_channel[kDisabled];
        if (m_fillUpToThumb && isEnabled() && !dim.isNull()) {
            // Lit up to the thumb's centre (the minimum's side), dim past it.
            const bool horizontal = orientation() == Qt::Horizontal;
            const int at = ThumbCentrePixel();
            const QRect lit = horizontal ? QRect(0, 0, at, height()) : QRect(0, 0, width(), at);
            painter.drawPixmap(rect(), dim);
            painter.save();
            painter.setClipRect(lit);
            painter.drawPixmap(rect(), channel);
            painter.restore();
        } else {
            painter.drawPixmap(rect(), channel);
        }
    } else {
        const QRect groove = rect().marginsRemoved(m_margins);
        const bool horizontal = orientation() == Qt::Horizontal;
        const QRect line = horizontal
                               ? QRect(groove.left(), groove.center().y() - 1, groove.width(), 3)
                               : QRect(groove.center().x() - 1, groove.top(), 3, groove.height());
        painter.fillRect(line, isEnabled() ? QColor(90, 90, 90) : QColor(60, 60, 60));
    }
    PaintThumb(painter);
    if (m_drawInputFrame && keyboard) {
        QPen pen(QColor(222, 222, 222));
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

}  // namespace tarnwell::controls
