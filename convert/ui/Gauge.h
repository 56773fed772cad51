// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// A horizontal progress bar from 0 to MaxValue: white background, a one-pixel border, a navy bar
// and the whole percentage done centred as "%d%%". The position stays within [0, MaxValue] (a
// maximum of 0 shows 0 %), and the bar repaints only when the whole percentage changes.
class TGauge : public QWidget {
    Q_OBJECT

public:
    explicit TGauge(QWidget* parent = nullptr);

    int MaxValue() const { return m_maxValue; }
    void SetMaxValue(int value);
    int Progress() const { return m_progress; }
    // Moves the position by `amount`; true when the shown percentage changed.
    bool AddProgress(int amount);
    int PercentDone() const { return m_percent; }

    // 16 pixels high, or more when the font needs it for the percentage.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool Update(qint64 progress, int maxValue);

    int m_maxValue = 100;
    int m_progress = 0;
    int m_percent = 0;
};
