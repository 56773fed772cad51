#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The key text written when the key file has none.
inline constexpr char DefaultKeyText[] = "0x3C,0x7E,0x14,0xA9";

// "HexKey.key" in the user's folder (the program's folder when portable).
QString KeyFilePath();

// Creates an empty key file readable and writable by its owner alone (0600) when none is there, so
// that the key is never written into a file others may read. Rewrites keep the file's mode.
void CreateKeyFileIfMissing(const QString& keyFile);

// Splits a key text into its items (quotes, blanks as separators, empty items).
QList<QByteArray> SplitKeyText(const QByteArray& text);

// Reads the key file (adding missing values with their defaults) into the process-wide settings.
// A key file that does not exist yet is created by CreateKeyFileIfMissing.
// On failure throws the system's error and leaves the settings as they were.
void LoadAlgorithm();
void LoadAlgorithm(const QString& keyFile);

// Reads a key file without writing to it and returns the settings; throws on an item that is not a
// number and on a missing value: "The key file "%s" has no value KEY in its section [XOR]." Used by
// the command-line option --key.
struct TAlgorithm;
TAlgorithm ReadAlgorithm(const QString& keyFile);
