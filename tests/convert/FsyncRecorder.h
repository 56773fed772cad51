// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// The test program's own fsync (FsyncRecorder.cpp) stands in for the C library's: it records the
// path of every descriptor flushed, then flushes it as the library would, or fails as asked.
QStringList& FlushedPaths();
// A path whose flush fails with EIO (none when empty).
QString& FailingFlushPath();
