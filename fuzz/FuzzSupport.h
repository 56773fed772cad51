// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// A path named `name` in a folder of this process alone (its name holds the program's name and
// process number, so runs side by side, -jobs=N, never share one), removed when the process ends.
QString ScratchPath(const QString& name);

// Replaces the file's content with the bytes; aborts when it cannot.
void WriteFile(const QString& path, const QByteArray& bytes);

// Ends the run with a report (libFuzzer saves the input) when a property does not hold.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            FuzzCheckFailed(#condition, __FILE__, __LINE__);                                                           \
    } while (false)

[[noreturn]] void FuzzCheckFailed(const char* condition, const char* file, int line);
