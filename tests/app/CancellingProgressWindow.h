// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MzkProgressFrm.h"

#include <QPushButton>
#include <gtest/gtest.h>

// The real progress window, which presses its own cancel button when the inner level of the
// given file (counted from 1) opens, and counts the windows destroyed.
class CancellingProgressWindow final : public ProgressWindow {
public:
    CancellingProgressWindow(int cancelDuringFile, int& destroyed)
        : m_cancelDuringFile(cancelDuringFile), m_destroyed(destroyed) {}
    ~CancellingProgressWindow() override { ++m_destroyed; }

    void SetCaption(const QString& caption) override { m_window.SetCaption(caption); }
    int AddLevel(int steps, const QString& text, int levels, bool stayOnTop, bool showCancel) override {
        const int index = m_window.AddLevel(steps, text, levels, stayOnTop, showCancel);
        if (index == 1 && ++m_filesBegun == m_cancelDuringFile) {
            auto* cancel = m_window.findChild<QPushButton*>(QStringLiteral("btnCancelar"));
            EXPECT_TRUE(cancel && cancel->isVisible());
            if (cancel)
                cancel->click();
        }
        return index;
    }
    void StepLevel(int index, int amount, const QString& text) override { m_window.StepLevel(index, amount, text); }
    void CloseLevels(int index) override { m_window.CloseLevels(index); }
    bool Cancelled() const override { return m_window.Cancelled(); }

private:
    TMzkfrmProgress m_window;
    int m_cancelDuringFile;
    int m_filesBegun = 0;
    int& m_destroyed;
};
