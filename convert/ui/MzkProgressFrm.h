// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mzkUtilsProgress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;
class TGauge;

// The progress window: a stack of labelled bars, the outermost on top, and an optional cancel
// button, which Escape works too. It only ever grows while it lives, remembers the focused widget
// when it is created and gives the focus back when it is destroyed. Changes let the application
// process pending events so the window repaints and its cancel button works while the caller's
// loop runs; a step that does not change the shown percentage does so at most every few
// milliseconds, so stepping stays cheap.
class TMzkfrmProgress final : public QWidget, public ProgressWindow {
    Q_OBJECT

public:
    explicit TMzkfrmProgress(QWidget* parent = nullptr);
    ~TMzkfrmProgress() override;

    void SetCaption(const QString& caption) override;
    int AddLevel(int steps, const QString& text, int levels, bool stayOnTop, bool showCancel) override;
    void StepLevel(int index, int amount, const QString& text) override;
    void CloseLevels(int index) override;
    bool Cancelled() const override { return m_cancelled; }

    // Replaces the label of a level that has a bar.
    void SetLevelText(int index, const QString& text);
    // Places the window above all others or not, without moving or activating it.
    void SetStayOnTop(bool value);

public Q_SLOTS:
    void btnCancelarClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Bar {
        std::unique_ptr<QLabel> label;
        std::unique_ptr<TGauge> gauge;
    };

    bool HasBar(int index) const { return index >= 0 && index < int(m_bars.size()); }
    void Grow();
    int BarHeight() const;
    void ProcessPendingEvents();

    QPushButton* m_btnCancelar;
    QVBoxLayout* m_layout;
    int m_maxLevels = 0;
    std::vector<Bar> m_bars;
    int m_depth = 0;
    bool m_cancelled = false;
    QElapsedTimer m_sinceEvents;
    QPointer<QWidget> m_savedWindow;
    QPointer<QWidget> m_savedFocus;
};

// Makes the progress window; the window program installs it with SetProgressWindowFactory.
std::unique_ptr<ProgressWindow> MakeProgressWindow();
