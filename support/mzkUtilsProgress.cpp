// SPDX-License-Identifier: GPL-3.0-or-later
#include "mzkUtilsProgress.h"

namespace {
// The default presenter: shows nothing, only keeps the number of open levels.
class SilentProgressWindow final : public ProgressWindow {
public:
    void SetCaption(const QString&) override {}
    int AddLevel(int, const QString&, int, bool, bool) override { return m_depth++; }
    void StepLevel(int, int, const QString&) override {}
    void CloseLevels(int index) override { m_depth = index; }
    bool Cancelled() const override { return false; }

private:
    int m_depth = 0;
};

struct ProgressState {
    ProgressWindowFactory factory;
    std::unique_ptr<ProgressWindow> window;
};

ProgressState& State() {
    static ProgressState state;
    return state;
}

std::unique_ptr<ProgressWindow> MakeWindow() {
    auto& factory = State().factory;
    if (factory)
        return factory();
    return std::make_unique<SilentProgressWindow>();
}

// Set on a thread while a ProgressSilenced lives there.
thread_local bool silenced = false;
// What BeginProgress returns on a silenced thread: no level of a window.
constexpr int SilencedLevel = -1;
} // namespace

ProgressSilenced::ProgressSilenced() : m_was(silenced) {
    silenced = true;
}

ProgressSilenced::~ProgressSilenced() {
    silenced = m_was;
}

void CheckLevelArguments(int steps, int levels) {
    static const QString source = QStringLiteral("standard\\code\\forms\\MzkProgressFrm");
    if (steps < 0)
        throw AssertionFailure(source, 72);
    if (levels < 1)
        throw AssertionFailure(source, 73);
}

void SetProgressWindowFactory(ProgressWindowFactory factory) {
    State().factory = std::move(factory);
}

int BeginProgress(int steps, const QString& text, int levels, const QString& caption, bool showCancel) {
    CheckLevelArguments(steps, levels);
    if (silenced)
        return SilencedLevel;
    auto& window = State().window;
    const bool fresh = !window;
    if (fresh)
        window = MakeWindow();
    try {
        window->SetCaption(caption);
        return window->AddLevel(steps, text, levels, false, showCancel);
    } catch (...) {
        // A window made for a level that could not be opened would never be closed.
        if (fresh)
            window.reset();
        throw;
    }
}

void StepProgress(int level, int amount, const QString& text) {
    if (silenced)
        return;
    if (auto& window = State().window)
        window->StepLevel(level, amount, text);
}

void EndProgress(int level) {
    if (silenced)
        return;
    auto& window = State().window;
    if (!window)
        return;
    if (level != 0) {
        window->CloseLevels(level);
        return;
    }
    // The outermost level goes: the window goes with it, also when closing its levels fails.
    const std::unique_ptr<ProgressWindow> closing = std::move(window);
    closing->CloseLevels(0);
}

bool ProgressCancelled() {
    const auto& window = State().window;
    return window && window->Cancelled();
}
