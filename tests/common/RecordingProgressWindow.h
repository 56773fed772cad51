// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "mzkUtilsProgress.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// A progress presenter for tests: keeps the open levels and a log of what was asked of it.
// Installed as the factory while a RecordingProgress lives; every window it makes shares one record.
struct ProgressRecord {
    struct Level {
        int steps = 0;
        int position = 0;
        QString text;
        bool showCancel = false;
    };
    int windowsMade = 0;
    int windowsDestroyed = 0;
    QStringList captions;
    std::vector<Level> open;   // the levels of the living window
    std::vector<Level> closed; // every level closed, in closing order
    int stepCalls = 0;
    bool cancelled = false;       // what Cancelled() answers
    int cancelAfterSteps = -1;    // when not negative: cancelled becomes true once stepCalls reaches it
    std::function<void()> onStep; // called after each step, when set
};

class RecordingProgressWindow final : public ProgressWindow {
public:
    explicit RecordingProgressWindow(std::shared_ptr<ProgressRecord> record) : m_record(std::move(record)) {
        ++m_record->windowsMade;
    }
    ~RecordingProgressWindow() override { ++m_record->windowsDestroyed; }

    void SetCaption(const QString& caption) override { m_record->captions.append(caption); }
    int AddLevel(int steps, const QString& text, int, bool, bool showCancel) override {
        m_record->open.push_back({steps, 0, text, showCancel});
        return int(m_record->open.size()) - 1;
    }
    void StepLevel(int index, int amount, const QString& text) override {
        m_record->open.at(index).position += amount;
        if (!text.isEmpty())
            m_record->open.at(index).text = text;
        ++m_record->stepCalls;
        if (m_record->stepCalls == m_record->cancelAfterSteps)
            m_record->cancelled = true;
        if (m_record->onStep)
            m_record->onStep();
    }
    void CloseLevels(int index) override {
        while (int(m_record->open.size()) > index) {
            m_record->closed.push_back(m_record->open.back());
            m_record->open.pop_back();
        }
    }
    bool Cancelled() const override { return m_record->cancelled; }

private:
    std::shared_ptr<ProgressRecord> m_record;
};

class RecordingProgress {
public:
    RecordingProgress() : m_record(std::make_shared<ProgressRecord>()) {
        SetProgressWindowFactory([record = m_record] { return std::make_unique<RecordingProgressWindow>(record); });
    }
    ~RecordingProgress() { SetProgressWindowFactory({}); }
    RecordingProgress(const RecordingProgress&) = delete;
    RecordingProgress& operator=(const RecordingProgress&) = delete;

    ProgressRecord& operator*() const { return *m_record; }
    ProgressRecord* operator->() const { return m_record.get(); }

private:
    std::shared_ptr<ProgressRecord> m_record;
};
