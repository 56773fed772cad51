// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Loud sound fixtures and the real programs that make and check them.

// A loud stereo 16-bit 44100 Hz sine tone (near full scale) as a WAV file.
void WriteLoudWav(const QString& path, int seconds);
// The same tone encoded as an MP3 file with lame.
void MakeLoudMp3(const QString& path, int seconds);

// Runs a program to its end; its standard output, with standard error too when merged. exitCode
// receives the exit code (-1 when it could not run or crashed).
QByteArray RunTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr, bool merged = true);

// The mp3 gain change that mp3gain recommends for the file, analysed afresh (stored tags ignored):
// negative for a loud file, 0 once levelled.
int RecommendedGainChange(const QString& mp3gain, const QString& path);

// The path of a real program that the test needs. Fails the test when it is missing in CI; skips
// it elsewhere.
#define REQUIRE_PROGRAM(variable, name)                                                                                \
    const QString variable = QStandardPaths::findExecutable(QStringLiteral(name));                                     \
    if (variable.isEmpty()) {                                                                                          \
        if (qEnvironmentVariable("CI") == u"true")                                                                     \
            FAIL() << name " is not installed";                                                                        \
        GTEST_SKIP() << name " is not installed";                                                                      \
    }
