#pragma once

#include "NormalizeProgress.h"

#include <QByteArray>
#include <QStandardPaths>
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

// A loud stereo 16-bit 44100 Hz sine tone (near full scale) as a WAV file.
void WriteLoudWav(const QString& path, int seconds);
// The same tone encoded as an MP3 file with lame.
void MakeLoudMp3(const QString& path, int seconds);

// Runs a program to its end; its standard output, with standard error too when merged. exitCode
// receives the exit code (-1 when it could not run or crashed).
QByteArray RunTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr, bool merged = true);

// The path of a real program that the tests need. Fails the test when it is missing in CI; skips
// it elsewhere.
#define REQUIRE_PROGRAM(variable, name)                                                                                \
    const QString variable = QStandardPaths::findExecutable(QStringLiteral(name));                                     \
    if (variable.isEmpty()) {                                                                                          \
        if (qEnvironmentVariable("CI") == u"true")                                                                     \
            FAIL() << name " is not installed";                                                                        \
        GTEST_SKIP() << name " is not installed";                                                                      \
    }

// Writes an executable shell script.
void WriteScript(const QString& path, const QByteArray& body);

// Removes every write permission of a file, or gives the owner's back.
void SetWritable(const QString& path, bool writable);
