// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LoudTone.h"
#include "NormalizeProgress.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// What the message windows of the normaliser went through, recorded by a factory installed while
// the object lives.
class ProgressRecorder {
public:
    ProgressRecorder();
    ~ProgressRecorder();
    ProgressRecorder(const ProgressRecorder&) = delete;
    ProgressRecorder& operator=(const ProgressRecorder&) = delete;

    struct Record {
        int made = 0;
        int destroyed = 0;
        QStringList texts;
        std::vector<int> percents;
    };
    const Record& Seen() const { return *m_record; }

private:
    std::shared_ptr<Record> m_record = std::make_shared<Record>();
    NormalizeProgressFactory m_previous;
};

// Removes every write permission of a file, or gives the owner's back.
void SetWritable(const QString& path, bool writable);
