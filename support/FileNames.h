// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// File name rules shared by the converter, the walker and the commands. Paths use '/'.

// The text with the letters a to z changed to capitals; every other character stays.
QString UpperCaseAZ(QString text);

// The extension of a file name: from its last dot, dot included, when that dot comes after the
// last '/'; otherwise empty.
QString ExtractFileExt(const QString& fileName);

// The file name with its extension (as ExtractFileExt finds it) replaced by extension, which may
// be empty.
QString ChangeFileExt(const QString& fileName, const QString& extension);

// Whether the name's extension (as ExtractFileExt finds it) is ".mp3" (".smp") in any capitals.
bool IsMp3Name(const QString& fileName);
bool IsSmpName(const QString& fileName);
