// SPDX-License-Identifier: GPL-3.0-or-later
#include "CoolPanel.h"

#include "PixelLines.h"
#include "RepaintingProperty.h"

#include <QPainter>
#include <vector>

// The pieces live in this library's resources; a static library must register them itself.
static void RegisterPieces() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(CoolPanelPieces);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

// Replaces the 4-connected area around `seed` that has the seed's colour with `colour`.
void FloodFill(QImage& image, QPoint seed, const QColor& colour) {
    const QRgb target = image.pixel(seed);
    const QRgb fill = colour.rgb();
    if (target == fill)
        return;
    std::vector<QPoint> pending{seed};
    while (!pending.empty()) {
        const QPoint p = pending.back();
        pending.pop_back();
        if (!image.rect().contains(p) || image.pixel(p) != target)
            continue;
        image.setPixel(p, fill);
        pending.insert(pending.end(), {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)});
    }
}

} // namespace

TCoolPanel::TCoolPanel(QWidget* parent) : QWidget(parent) {
    RegisterPieces();
    setAttribute(Qt::WA_OpaquePaintEvent);
    LoadPieces();
    setColor(QColor(0xFF, 0xFF, 0xFF));
    setBorderColor(QColor(0x80, 0x80, 0x80));
    setBackgroundColor(palette().color(QPalette::Button));
    setDefaultBackgroundColor(true);
    setBorderArc(20);
    setRoundedCorners(ckNW | ckNE | ckSW | ckSE);
    setDrawnSides(skTop | skBottom | skLeft | skRight);
}

void TCoolPanel::LoadPieces() {
    if (m_style == psFlat)
        return;
    static constexpr std::array<const char*, PieceCount> names{"N", "S", "E", "W", "NE", "NW", "SE", "SW"};
    const QString frame = m_style == psRised ? QStringLiteral("BORDER") : QStringLiteral("HOLE");
    for (int i = 0; i < PieceCount; ++i) {
        m_pieces[i] = QImage(QStringLiteral(":/coolpanel/") + frame + u' ' + QLatin1StringView(names[i]), "BMP");
        Q_ASSERT(!m_pieces[i].isNull());
    }
}

QColor TCoolPanel::BackgroundColor() const {
    if (m_style == psFlat && !m_defaultBackground)
        return m_backgroundColor;
    return m_pieces[NW].pixelColor(15, 15);
}

void TCoolPanel::setPanelStyle(TPanelStyle value) {
    if (value == m_style)
        return;
    m_style = value;
    LoadPieces();
    update();
}

void TCoolPanel::setColor(const QColor& value) {
    AssignAndRepaint(*this, m_color, value);
}
void TCoolPanel::setBackgroundColor(const QColor& value) {
    AssignAndRepaint(*this, m_backgroundColor, value);
}
void TCoolPanel::setBorderColor(const QColor& value) {
    AssignAndRepaint(*this, m_borderColor, value);
}
void TCoolPanel::setBorderArc(int value) {
    AssignAndRepaint(*this, m_borderArc, value);
}
void TCoolPanel::setRoundedCorners(TCorners value) {
    AssignAndRepaint(*this, m_corners, value);
}
void TCoolPanel::setDrawnSides(TSides value) {
    AssignAndRepaint(*this, m_sides, value);
}

void TCoolPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_style == psFlat)
        painter.drawImage(0, 0, DrawFlat());
    else
        PaintFrame(painter);
}

// The eight pieces, each stretched over its part of the frame, then the interior.
void TCoolPanel::PaintFrame(QPainter& painter) const {
    const int w = width(), h = height();
    const std::array<std::pair<Piece, QRect>, PieceCount> parts{{
        {N, QRect(QPoint(16, 0), QPoint(w - 17, 15))},
        {NE, QRect(QPoint(w - 16, 0), QPoint(w - 1, 15))},
        {E, QRect(QPoint(w - 16, 16), QPoint(w - 1, h - 17))},
        {SE, QRect(QPoint(w - 16, h - 16), QPoint(w - 1, h - 1))},
        {S, QRect(QPoint(16, h - 16), QPoint(w - 17, h - 1))},
        {SW, QRect(QPoint(0, h - 16), QPoint(15, h - 1))},
        {W, QRect(QPoint(0, 16), QPoint(15, h - 17))},
        {NW, QRect(0, 0, 16, 16)},
    }};
    for (const auto& [piece, target] : parts)
        if (target.isValid())
            painter.drawImage(target, m_pieces[piece]);
    const QRect interior(QPoint(16, 16), QPoint(w - 17, h - 17));
    if (interior.isValid())
        painter.fillRect(interior, BackgroundColor());
}

// The flat style: a face of Color, outlined on the drawn sides, with the rounded corners cut out
// in the background colour. Drawn on an image because the corners are flood-filled.
QImage TCoolPanel::DrawFlat() const {
    const int w = width(), h = height(), a = m_borderArc;
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(m_color);
    QPainter painter(&image);
    // A radius of 0 or less rounds nothing.
    const auto rounded = [this, a](TCornerKind corner) { return a > 0 && m_corners.testFlag(corner); };
    if (m_sides.testFlag(skTop))
        DrawLine(painter, {rounded(ckNW) ? a - 1 : 0, 0}, {rounded(ckNE) ? w - a : w, 0}, m_borderColor);
    if (m_sides.testFlag(skBottom))
        DrawLine(painter, {rounded(ckSW) ? a - 1 : 0, h - 1}, {rounded(ckSE) ? w - a : w, h - 1}, m_borderColor);
    if (m_sides.testFlag(skRight))
        DrawLine(painter, {w - 1, rounded(ckNE) ? a - 1 : 0}, {w - 1, rounded(ckSE) ? h - a : h}, m_borderColor);
    if (m_sides.testFlag(skLeft))
        DrawLine(painter, {0, rounded(ckNW) ? a - 1 : 0}, {0, rounded(ckSW) ? h - a : h}, m_borderColor);

    // Each corner: a quarter of the ellipse filling its 2A x 2A box, counter-clockwise (angles in
    // sixteenths of a degree from three o'clock), then the area outside it in the background colour.
    struct Corner {
        TCornerKind kind;
        QPoint box;
        int startAngle;
        QPoint seed;
    };
    const std::array<Corner, 4> corners{{
        {ckNW, {0, 0}, 90, {0, 0}},
        {ckNE, {w - 2 * a, 0}, 0, {w - 1, 0}},
        {ckSW, {0, h - 2 * a}, 180, {0, h - 1}},
        {ckSE, {w - 2 * a, h - 2 * a}, 270, {w - 1, h - 1}},
    }};
    painter.setPen(QPen(m_borderColor, 1));
    for (const Corner& corner : corners) {
        if (!rounded(corner.kind))
            continue;
        painter.drawArc(QRect(corner.box, QSize(2 * a - 1, 2 * a - 1)), corner.startAngle * 16, 90 * 16);
        FloodFill(image, corner.seed, BackgroundColor());
    }
    return image;
}
