// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <array>

// A panel painted as a framed box with rounded corners: a raised or sunken frame stretched from
// eight bitmap pieces, or a flat rounded rectangle drawn with an outline. It paints nothing else and
// can hold child widgets. Usable in Designer forms as a promoted QWidget (header "CoolPanel.h").
class TCoolPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(TPanelStyle PanelStyle READ PanelStyle WRITE setPanelStyle)
    Q_PROPERTY(QColor Color READ Color WRITE setColor)
    Q_PROPERTY(QColor BackgroundColor READ BackgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(QColor BorderColor READ BorderColor WRITE setBorderColor)
    Q_PROPERTY(int BorderArc READ BorderArc WRITE setBorderArc)
    Q_PROPERTY(TCorners RoundedCorners READ RoundedCorners WRITE setRoundedCorners)
    Q_PROPERTY(TSides DrawnSides READ DrawnSides WRITE setDrawnSides)
    Q_PROPERTY(bool DefaultBackgroundColor READ DefaultBackgroundColor WRITE setDefaultBackgroundColor)

public:
    enum TPanelStyle { psRised, psLowered, psFlat };
    Q_ENUM(TPanelStyle)
    enum TCornerKind { ckNW = 1, ckNE = 2, ckSW = 4, ckSE = 8 };
    Q_DECLARE_FLAGS(TCorners, TCornerKind)
    Q_FLAG(TCorners)
    enum TSideKind { skTop = 1, skBottom = 2, skLeft = 4, skRight = 8 };
    Q_DECLARE_FLAGS(TSides, TSideKind)
    Q_FLAG(TSides)

    explicit TCoolPanel(QWidget* parent = nullptr);

    TPanelStyle PanelStyle() const { return m_style; }
    QColor Color() const { return m_color; }
    // The flat style's stored colour when it does not take the pieces' colour, otherwise the
    // interior colour of the loaded pieces (the inner corner pixel of the NW piece).
    QColor BackgroundColor() const;
    QColor BorderColor() const { return m_borderColor; }
    int BorderArc() const { return m_borderArc; }
    TCorners RoundedCorners() const { return m_corners; }
    TSides DrawnSides() const { return m_sides; }
    bool DefaultBackgroundColor() const { return m_defaultBackground; }

    // Setting the style loads its pieces (the flat style keeps those of the previous style).
    void setPanelStyle(TPanelStyle value);
    void setColor(const QColor& value);
    void setBackgroundColor(const QColor& value);
    void setBorderColor(const QColor& value);
    void setBorderArc(int value);
    void setRoundedCorners(TCorners value);
    void setDrawnSides(TSides value);
    // Only stores: takes effect at the next repaint.
    void setDefaultBackgroundColor(bool value) { m_defaultBackground = value; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum Piece { N, S, E, W, NE, NW, SE, SW, PieceCount };

    void LoadPieces();
    void PaintFrame(QPainter& painter) const;
    QImage DrawFlat() const;

    std::array<QImage, PieceCount> m_pieces;
    TPanelStyle m_style = psRised;
    QColor m_borderColor;
    QColor m_color;
    int m_borderArc = 0;
    TCorners m_corners;
    TSides m_sides;
    QColor m_backgroundColor;
    bool m_defaultBackground = true;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TCoolPanel::TCorners)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCoolPanel::TSides)
