// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QWidget>

// A colour as form files store it: red in the lowest byte, then green and blue; a high byte other
// than 0 marks a system colour. Halving keeps the low three bytes only, so a system colour dims to
// the colour made of its low bytes.
quint32 HalfColor(quint32 colour);
QColor HalfColor(const QColor& colour);

// The level meter: a vertical or horizontal bar in three bands (low, middle, high). The bar is lit
// up to the level in the bands' colours and shown at half brightness beyond it, with optional tick
// lines and a lowered, raised, flat or no border. Values outside [MinValue, MaxValue] are limited.
// Usable in Designer forms as a promoted QWidget (header "MzkLevel.h").
class TMzkLevel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int TickHeight READ TickHeight WRITE setTickHeight)
    Q_PROPERTY(TBorderStyle BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(qint16 Level READ Level WRITE setLevel)
    Q_PROPERTY(qint16 MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(qint16 MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(QColor HiLevelColor READ HiLevelColor WRITE setHiLevelColor)
    Q_PROPERTY(QColor LowLevelColor READ LowLevelColor WRITE setLowLevelColor)
    Q_PROPERTY(QColor MidLevelColor READ MidLevelColor WRITE setMidLevelColor)
    Q_PROPERTY(int HiLevelPercent READ HiLevelPercent WRITE setHiLevelPercent)
    Q_PROPERTY(int MidLevelPercent READ MidLevelPercent WRITE setMidLevelPercent)
    Q_PROPERTY(TLevelStyle Style READ Style WRITE setStyle)

public:
    enum TBorderStyle { bsLowered, bsRaised, bsFlat, bsNone };
    Q_ENUM(TBorderStyle)
    enum TLevelStyle { lsHorizontal, lsVertical };
    Q_ENUM(TLevelStyle)

    explicit TMzkLevel(QWidget* parent = nullptr);

    int TickHeight() const { return m_tickHeight; }
    TBorderStyle BorderStyle() const { return m_borderStyle; }
    qint16 Level() const { return m_level; }
    qint16 MaxValue() const { return m_maxValue; }
    qint16 MinValue() const { return m_minValue; }
    QColor HiLevelColor() const { return m_hiColor; }
    QColor LowLevelColor() const { return m_lowColor; }
    QColor MidLevelColor() const { return m_midColor; }
    int HiLevelPercent() const { return m_hiPercent; }
    int MidLevelPercent() const { return m_midPercent; }
    TLevelStyle Style() const { return m_style; }

    // Every setter repaints only when it changed something.
    void setTickHeight(int value);
    void setBorderStyle(TBorderStyle value);
    void setLevel(qint16 value);
    void setMaxValue(qint16 value);
    void setMinValue(qint16 value);
    void setHiLevelColor(const QColor& value);
    void setLowLevelColor(const QColor& value);
    void setMidLevelColor(const QColor& value);
    void setHiLevelPercent(int value);
    void setMidLevelPercent(int value);
    using QWidget::setStyle;
    void setStyle(TLevelStyle value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void SetRange(qint16 minValue, qint16 maxValue);

    int m_tickHeight = 0;
    TBorderStyle m_borderStyle = bsLowered;
    qint16 m_level = 0;
    qint16 m_maxValue = 90;
    qint16 m_minValue = 0;
    QColor m_hiColor{255, 0, 0};
    QColor m_lowColor{0, 255, 0};
    QColor m_midColor{255, 255, 0};
    int m_hiPercent = 25;
    int m_midPercent = 20;
    TLevelStyle m_style = lsVertical;
};
