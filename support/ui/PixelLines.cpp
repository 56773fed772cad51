// SPDX-License-Identifier: GPL-3.0-or-later
#include "PixelLines.h"

#include <QColor>
#include <QPainter>
#include <QRect>

namespace {

// The pixels from a up to b on one axis, b left out, as the first pixel and the count.
std::pair<int, int> Span(int a, int b) {
    if (b >= a)
        return {a, b - a};
    return {b + 1, a - b};
}

} // namespace

void DrawLine(QPainter& painter, QPoint from, QPoint to, const QColor& colour) {
    Q_ASSERT(from.x() == to.x() || from.y() == to.y());
    if (from.y() == to.y()) {
        const auto [first, count] = Span(from.x(), to.x());
        painter.fillRect(QRect(first, from.y(), count, 1), colour);
    } else {
        const auto [first, count] = Span(from.y(), to.y());
        painter.fillRect(QRect(from.x(), first, 1, count), colour);
    }
}

void DrawPolyline(QPainter& painter, std::initializer_list<QPoint> points, const QColor& colour) {
    for (auto it = points.begin(); it + 1 < points.end(); ++it)
        DrawLine(painter, *it, *(it + 1), colour);
}
