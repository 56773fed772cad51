// SPDX-License-Identifier: GPL-3.0-or-later
#include "NormaliseTestSupport.h"

#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// A progress window that shows nothing and records into a shared Record. Its constructor counts it
// as made, and its destructor counts it as destroyed, so made minus destroyed is the number of
// windows still alive.
class RecordingProgress final : public NormalizeProgress {
public:
    RecordingProgress(std::shared_ptr<ProgressRecorder::Record> record, const QString& text)
        : m_record(std::move(record)) {
        ++m_record->made;
        m_record->texts << text;
    }
    ~RecordingProgress() override { ++m_record->destroyed; }
    // Percentages are stored in call order, which lets the tests check that the bar only rises.
    void SetPercent(int percent) override { m_record->percents.push_back(percent); }

private:
    // The windows share the Record with the recorder through this pointer.
    std::shared_ptr<ProgressRecorder::Record> m_record;
};
} // namespace

// m_record is declared before m_previous, so it is already built when this lambda copies it. The
// old factory is saved so the destructor can reinstall it.
ProgressRecorder::ProgressRecorder()
    : m_previous(SetNormalizeProgressFactory(
          [record = m_record](const QString& text) { return std::make_unique<RecordingProgress>(record, text); })) {}

ProgressRecorder::~ProgressRecorder() {
    SetNormalizeProgressFactory(std::move(m_previous));
}

void SetWritable(const QString& path, bool writable) {
    const QFileDevice::Permissions readable = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // Read permission is always set for everyone. Write permission is given back to the owner
    // only.
    ASSERT_TRUE(QFile::setPermissions(path, writable ? readable | QFile::WriteOwner : readable));
}
