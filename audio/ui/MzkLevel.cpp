// SPDX-License-Identifier: GPL-3.0-or-later
#include "MzkLevel.h"

#include "PixelLines.h"
#include "RepaintingProperty.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

// Each channel is halved by a right shift, rounding down, and the high byte is dropped: 0x00FF8040
// gives red 0x40→0x20, green 0x80→0x40 and blue 0xFF→0x7F, so 0x007F4020.
quint32 HalfColor(quint32 colour) {
    const quint32 red = (colour & 0xFF) >> 1;
    const quint32 green = ((colour >> 8) & 0xFF) >> 1;
    const quint32 blue = ((colour >> 16) & 0xFF) >> 1;
    return red | (green << 8) | (blue << 16);
}

// Packs the colour into the form-file layout, halves it there and unpacks it; alpha is not carried
// over, so the result has QColor's default opaque alpha.
QColor HalfColor(const QColor& colour) {
    const quint32 half = HalfColor(quint32(colour.red()) | quint32(colour.green()) << 8 | quint32(colour.blue()) << 16);
    return QColor(half & 0xFF, (half >> 8) & 0xFF, (half >> 16) & 0xFF);
}

namespace {

// Rounds to the nearest integer, halves to the even neighbour.
int Near(double x) {
    return static_cast<int>(std::nearbyint(x));
}

// Pixels the border takes on each side: 2 for the two bevel rings of lowered and raised, 1 for the
// flat one-pixel black frame.
int Margin(TMzkLevel::TBorderStyle style) {
    switch (style) {
    case TMzkLevel::bsLowered:
    case TMzkLevel::bsRaised:
        return 2;
    case TMzkLevel::bsFlat:
        return 1;
    case TMzkLevel::bsNone:
        break;
    }
    return 0;
}

// Flat fills a black rectangle and then refills its inside with the painter's background, which
// paintEvent sets before calling; lowered and raised draw an outer and then an inner bevel ring,
// with light and dark swapped between the two styles.
void DrawBorder(QPainter& painter, TMzkLevel::TBorderStyle style, int w, int h) {
    const QColor white(255, 255, 255), grey(128, 128, 128), darkGrey(64, 64, 64), lightGrey(212, 208, 200);
    if (style == TMzkLevel::bsFlat) {
        painter.fillRect(0, 0, w, h, Qt::black);
        painter.fillRect(1, 1, w - 2, h - 2, painter.background());
        return;
    }
    if (style == TMzkLevel::bsNone)
        return;
    const bool lowered = style == TMzkLevel::bsLowered;
    DrawPolyline(painter, {{0, h - 2}, {0, 0}, {w - 1, 0}}, lowered ? grey : white);
    DrawPolyline(painter, {{w - 1, 0}, {w - 1, h - 1}, {-1, h - 1}}, lowered ? white : grey);
    DrawPolyline(painter, {{1, h - 3}, {1, 1}, {w - 2, 1}}, lowered ? darkGrey : lightGrey);
    DrawPolyline(painter, {{w - 2, 1}, {w - 2, h - 2}, {1, h - 2}}, lowered ? lightGrey : darkGrey);
}

// The bar's geometry along its long axis and the fills between two positions on it.
class Bar {
public:
    // The zero end is the bottom inner edge when vertical and the left one when horizontal, with
    // the full end opposite; m_length is the inner length between them and m_cross the inner span
    // across the bar.
    Bar(QPainter& painter, bool vertical, int w, int h, int m) : m_painter(painter), m_vertical(vertical) {
        m_length = vertical ? h - 2 * m : w - 2 * m;
        m_zero = vertical ? h - m : m;
        m_full = vertical ? m : w - m;
        m_cross = vertical ? std::pair{m, w - m} : std::pair{m, h - m};
        m_size = vertical ? h : w;
        m_margin = m;
    }

    int Zero() const { return m_zero; }
    int Full() const { return m_full; }

    // The level edge, 2 x m nearer the zero end than the proportional point.
    int LevelEdge(int lv, int r) const {
        // An empty range (max equal to min) puts the edge at the full end, so no division by zero
        // happens.
        if (r <= 0)
            return m_full;
        // Example, vertical, h = 100, m = 2 (length 96), lv = 45 of r = 90: proportional = 48, so
        // the edge is 100 + 2 − 48 = 54.
        const int proportional = Near(double(m_length) * lv / r);
        return m_vertical ? m_size + m_margin - proportional : proportional - m_margin;
    }

    // The edge of the band that takes `percent` of the bar at its full end.
    int BandEdge(int percent) const {
        // Example, vertical, h = 100, m = 2, percent = 25: share = 24 and the edge is 26;
        // horizontally it is measured back from w − m instead.
        const int share = Near(double(m_length) * percent / 100);
        return m_vertical ? m_margin + share : m_size - m_margin - share;
    }

    // Fills the whole cross extent between a and b; a fill whose edges come in reverse order
    // (the level has not reached that edge yet) draws nothing.
    void Fill(int a, int b, const QColor& colour) {
        // In both orientations `a` is the edge nearer the full end and `b` the one nearer the zero
        // end; whichever has the larger coordinate is exclusive.
        const QRect rect = m_vertical ? QRect(QPoint(m_cross.first, a), QPoint(m_cross.second - 1, b - 1))
                                      : QRect(QPoint(b, m_cross.first), QPoint(a - 1, m_cross.second - 1));
        if (rect.isValid())
            m_painter.fillRect(rect, colour);
    }

private:
    QPainter& m_painter;
    bool m_vertical;
    int m_length, m_zero, m_full, m_size, m_margin;
    std::pair<int, int> m_cross;
};

// Tick lines are tickHeight + 1 pixels apart. Vertical ticks count up from the bottom inner row.
// Horizontal ticks fall on columns that are multiples of the spacing from the widget's left edge,
// not from the border: with tickHeight 3 and m = 2 they are 4, 8, 12 and so on.
void DrawTicks(QPainter& painter, bool vertical, int tickHeight, int w, int h, int m) {
    if (tickHeight <= 0)
        return;
    const int k = tickHeight + 1;
    if (vertical) {
        for (int y = h - 1 - m; y >= m; y -= k)
            DrawLine(painter, {m, y}, {w - m, y}, Qt::black);
    } else {
        for (int x = m; x <= w - m - 1; ++x)
            if (x % k == 0)
                DrawLine(painter, {x, m}, {x, h - m}, Qt::black);
    }
}

} // namespace

TMzkLevel::TMzkLevel(QWidget* parent) : QWidget(parent) {
    resize(15, 100);
}

void TMzkLevel::setTickHeight(int value) {
    AssignAndRepaint(*this, m_tickHeight, value);
}
void TMzkLevel::setBorderStyle(TBorderStyle value) {
    AssignAndRepaint(*this, m_borderStyle, value);
}
void TMzkLevel::setHiLevelColor(const QColor& value) {
    AssignAndRepaint(*this, m_hiColor, value);
}
void TMzkLevel::setLowLevelColor(const QColor& value) {
    AssignAndRepaint(*this, m_lowColor, value);
}
void TMzkLevel::setMidLevelColor(const QColor& value) {
    AssignAndRepaint(*this, m_midColor, value);
}
void TMzkLevel::setHiLevelPercent(int value) {
    AssignAndRepaint(*this, m_hiPercent, value);
}
void TMzkLevel::setMidLevelPercent(int value) {
    AssignAndRepaint(*this, m_midPercent, value);
}
void TMzkLevel::setStyle(TLevelStyle value) {
    AssignAndRepaint(*this, m_style, value);
}

void TMzkLevel::setLevel(qint16 value) {
    // std::clamp needs min ≤ max, which SetRange keeps.
    AssignAndRepaint(*this, m_level, std::clamp(value, m_minValue, m_maxValue));
}

// A new limit that crosses the other one is held back to it, and the level stays between the limits.
void TMzkLevel::setMaxValue(qint16 value) {
    SetRange(m_minValue, std::max(value, m_minValue));
}
void TMzkLevel::setMinValue(qint16 value) {
    SetRange(std::min(value, m_maxValue), m_maxValue);
}

void TMzkLevel::SetRange(qint16 minValue, qint16 maxValue) {
    // The level is clamped into the new range first, so a level of 80 becomes 50 when the maximum
    // drops to 50; nothing repaints when neither limit nor level moved.
    const qint16 level = std::clamp(m_level, minValue, maxValue);
    if (minValue == m_minValue && maxValue == m_maxValue && level == m_level)
        return;
    m_minValue = minValue;
    m_maxValue = maxValue;
    m_level = level;
    update();
}

void TMzkLevel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width(), h = height();
    // Setting the background first lets the flat border refill its inside with the same window
    // colour.
    painter.setBackground(palette().window());
    painter.fillRect(rect(), painter.background());

    const int m = Margin(m_borderStyle);
    // Range and level are taken relative to the minimum, so negative limits behave like positive
    // ones.
    const int r = qint16(m_maxValue - m_minValue);
    const int lv = qint16(m_level - m_minValue);
    Bar bar(painter, m_style == lsVertical, w, h, m);
    const int p = bar.LevelEdge(lv, r);
    // A band of 0 % collapses onto its neighbour's edge. With the defaults, vertical, h = 100 and
    // m = 2: hiEdge = 26 and midEdge = BandEdge(45) = 2 + Near(43.2) = 45.
    const int hiEdge = m_hiPercent > 0 ? bar.BandEdge(m_hiPercent) : bar.Full();
    const int midEdge = m_midPercent > 0 ? bar.BandEdge(m_hiPercent + m_midPercent) : hiEdge;
    // These are the level values where the high and middle bands begin: with r = 90 and the
    // default 25 % and 20 % they are 67.5 and 49.5.
    const double hiThreshold = (100.0 - m_hiPercent) * r / 100;
    const double midThreshold = (100.0 - m_hiPercent - m_midPercent) * r / 100;

    DrawBorder(painter, m_borderStyle, w, h);

    // A band is drawn whole in full colour once the level passes it; otherwise it is dimmed and
    // then lit from the level edge to its zero-side edge. At lv = 60 of 90 the low band is full,
    // the middle band is dim with rows 38 to 44 lit, and the high band is dim.
    if (lv >= midThreshold) {
        bar.Fill(midEdge, bar.Zero(), m_lowColor);
    } else {
        bar.Fill(midEdge, bar.Zero(), HalfColor(m_lowColor));
        if (lv > 0)
            bar.Fill(p, bar.Zero(), m_lowColor);
    }
    if (lv >= hiThreshold) {
        bar.Fill(hiEdge, midEdge, m_midColor);
    } else {
        bar.Fill(hiEdge, midEdge, HalfColor(m_midColor));
        if (lv > midThreshold)
            bar.Fill(p, midEdge, m_midColor);
    }
    // The high band is fully lit only at the maximum itself.
    if (lv >= r) {
        bar.Fill(bar.Full(), hiEdge, m_hiColor);
    } else {
        bar.Fill(bar.Full(), hiEdge, HalfColor(m_hiColor));
        if (lv >= hiThreshold)
            bar.Fill(p, hiEdge, m_hiColor);
    }

    // Ticks come last so they lie over the fills.
    DrawTicks(painter, m_style == lsVertical, m_tickHeight, w, h, m);
}
