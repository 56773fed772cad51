// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IniFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <vector>

// The key text written when the key file has none.
inline constexpr char DefaultKeyText[] = "0x3C,0x7E,0x14,0xA9";

// "HexKey.key" in the user's folder (the program's folder when portable).
QString KeyFilePath();

// Splits a key text into its items (quotes, blanks as separators, empty items).
QList<QByteArray> SplitKeyText(const QByteArray& text);

// Reads the key file once (a key file others may read is made private first) into the process-wide
// settings; when it loads, the values it lacks are added with their defaults, a key file that does
// not exist yet being created readable and writable by its owner alone (0600). Leftover temporary
// files of runs that ended are removed from its folder and from the folder of kept keys.
// On failure (any read error but that the file does not exist, a value that does not load) throws
// the system's error, writes nothing and leaves the settings as they were. A key text longer than
// IniFile::MaxValueLength is refused (KEY_TOO_LONG), never cut; an item that is not a number is
// "'%s' is not a valid integer value" with the file and the line in front (KEY_FILE_LINE).
void LoadAlgorithm();
void LoadAlgorithm(const QString& keyFile);

// Reads a key file once without writing to it and returns the settings; throws the open error when it
// does not exist (or cannot be read), and on an item that is not a number and on a missing value: "The key file "%s"
// has no value KEY in its section [XOR]." Used by the command-line option --key.
struct TAlgorithm;
TAlgorithm ReadAlgorithm(const QString& keyFile);

// Raises KEY_TOO_LONG naming the key file when a stored key text is longer than the reader takes.
void CheckKeyTextLength(const QString& keyFile, const QByteArray& stored);

// Writes values into a key file in one rewrite (all or none), readable and writable by its owner alone.
// When it is the key in force (KeyFilePath), it loads and its settings change, the file as it was is
// kept first in KeptKeysFolder() (refused when that folder is not private: KEYS_FOLDER_NOT_PRIVATE) as
// "HexKey-YYYYMMDD-HHMMSS.key", named by the local time of the replacement ("-2", "-3", ... after
// the time when a key of that second is kept already), readable by its owner alone and never
// overwritten. A write that fails leaves the key file as it was and keeps nothing.
void WriteKeyValues(const QString& keyFile, const std::vector<IniFile::Entry>& entries);

// The folder of the replaced keys: "keys/" beside "HexKey.key".
QString KeptKeysFolder();

struct KeptKey {
    QString path;
    QDateTime replaced; // local time, from the file's name
};
// The kept keys, oldest first; other files in the folder are left out.
std::vector<KeptKey> KeptKeys();

// The settings of a kept key: missing values take their defaults; nothing is written.
TAlgorithm ReadKeptKey(const QString& path);
