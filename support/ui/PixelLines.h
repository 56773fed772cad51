// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <initializer_list>

class QColor;
class QPainter;

// Lines as the classic one-pixel pen draws them: from the first point up to, but not including, the
// last. The controls draw only horizontal and vertical lines, so these are exact pixel spans.
void DrawLine(QPainter& painter, QPoint from, QPoint to, const QColor& colour);

// A polyline: each segment leaves out its end point, where the next segment starts.
void DrawPolyline(QPainter& painter, std::initializer_list<QPoint> points, const QColor& colour);
