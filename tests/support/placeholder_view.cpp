#include "support/placeholder_view.h"

#include <QPainter>

namespace tarnwell::app {

PlaceholderView::PlaceholderView(Prompter& prompter, QWidget* parent)
    : QWidget(parent), m_export(prompter, this) {
    setObjectName(QStringLiteral("placeholderView"));
    setAutoFillBackground(false);
}

bool PlaceholderView::ContextMenuAllowedAt(QPoint global) const {
    return rect().contains(mapFromGlobal(global));
}

void PlaceholderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x20, 0x24, 0x2c));
    // The title strip the view draws, so the window can be told apart and moved.
    painter.fillRect(QRect(3, 3, width() - 6, 32), QColor(0x38, 0x40, 0x50));
    painter.setPen(Qt::white);
    painter.drawText(QRect(80, 3, width() - 160, 32), Qt::AlignVCenter | Qt::AlignLeft,
                     windowTitle().isEmpty() ? window()->windowTitle() : windowTitle());
}

}  // namespace tarnwell::app
