// SPDX-License-Identifier: GPL-3.0-or-later
#include "Gauge.h"

#include <QPainter>
#include <algorithm>

TGauge::TGauge(QWidget* parent) : QWidget(parent) {
    // paintEvent covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TGauge::sizeHint() const {
    return minimumSizeHint();
}

QSize TGauge::minimumSizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // "100%" is the widest text shown; 4 more pixels leave room for the border on both sides.
    return {metrics.horizontalAdvance(QStringLiteral("100%")) + 4, std::max(16, metrics.height() + 2)};
}

void TGauge::SetMaxValue(int value) {
    // A negative maximum becomes 0, and the current position is clamped again to the new maximum.
    Update(m_progress, std::max(value, 0));
}
bool TGauge::AddProgress(int amount) {
    // Summing in qint64 keeps a position near the int limit from overflowing before the clamp.
    return Update(qint64(m_progress) + amount, m_maxValue);
}

bool TGauge::Update(qint64 progress, int maxValue) {
    m_maxValue = maxValue;
    m_progress = int(std::clamp<qint64>(progress, 0, maxValue));
    // The 64-bit product cannot overflow; 1 of 3 steps truncates to 33.
    const int percent = maxValue > 0 ? int(qint64(m_progress) * 100 / maxValue) : 0;
    // An unchanged percentage neither repaints nor returns true.
    if (percent == m_percent)
        return false;
    m_percent = percent;
    update();
    return true;
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(inner, Qt::white);
    QRect done = inner;
    // An inner width of 269 at 47% gives a 126-pixel bar.
    done.setWidth(inner.width() * m_percent / 100);
    const QColor navy(0, 0, 128);
    painter.fillRect(done, navy);

    // The text in black over the white part and in white over the bar.
    const QString text = QString::number(m_percent) + u'%';
    painter.setPen(Qt::black);
    painter.drawText(inner, Qt::AlignCenter, text);
    // The second, white pass reaches only the pixels over the bar.
    painter.setClipRect(done);
    painter.setPen(Qt::white);
    painter.drawText(inner, Qt::AlignCenter, text);
}
