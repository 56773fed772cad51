// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ReplacementFile.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// An INI-style file read and written with the semantics of the Windows profile functions:
// section and key names match without regard to case (a to z only), the first match wins,
// values are bytes (no encoding applied), a missing file reads as empty, a value is cut to
// 2047 characters, one pair of matching quotes around a value is removed. Writes keep every
// other line as it was and end lines with CR LF. The file is read once, when the object is made, and
// every value is taken from that content; a file that cannot be read for any reason but that it does
// not exist (no regular file, larger than SmallFileLimit, refused) raises AppError naming the file
// and the reason (SmallFile.h), so that a file that could not be read is never taken as empty nor
// written over. Writes go through ReplacementFile and update the content held.
class IniFile {
public:
    // Values read are cut to this many characters.
    static constexpr qsizetype MaxValueLength = 2047;

    explicit IniFile(QString fileName);
    // Reads these bytes as the file's content instead of the file (a content about to be written);
    // writes still go to the file.
    IniFile(QString fileName, QByteArray content);

    const QString& FileName() const noexcept { return m_fileName; }

    // The value of Section/Key, or Default when the key is missing.
    QByteArray ReadString(const QByteArray& section, const QByteArray& key, const QByteArray& defaultValue) const;

    // The value converted as an integer ("0x"/"0X" prefix taken as hexadecimal when the text has
    // three characters or more); Default when missing or when the text does not convert.
    int ReadInteger(const QByteArray& section, const QByteArray& key, int defaultValue) const;

    // True when the section holds a line with that key, even with an empty value.
    bool ValueExists(const QByteArray& section, const QByteArray& key) const;

    // The value of Section/Key as stored, not cut (blanks and one pair of quotes removed as for
    // ReadString), with the number of its line in the file (from 1); nullopt when the key is missing.
    struct StoredValue {
        QByteArray text;
        int line = 0;
    };
    std::optional<StoredValue> ReadStoredValue(const QByteArray& section, const QByteArray& key) const;

    struct Entry {
        QByteArray section;
        QByteArray key;
        QByteArray value;
    };

    // Replaces the value in place, or appends the key at the end of its section (a new section at
    // the end of the file). Throws AppError "Unable to write to %s. %s" naming the file and the
    // system's reason on failure. A name or value holding CR or LF is refused before anything is
    // written: "Unable to write to %s: the value of SECTION/KEY holds a line break".
    void WriteString(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    // Writes every entry, in order, as WriteString would, rewriting the file once: all are written
    // or, on any failure or refused value, none.
    void WriteStrings(const std::vector<Entry>& entries);
    // The file's content as WriteStrings would leave it, and its content now (empty when the file does
    // not exist); writes nothing. Throws as WriteStrings does when the file may not be written.
    struct Rewrite {
        QByteArray before;
        QByteArray after;
    };
    Rewrite PlanWrite(const std::vector<Entry>& entries) const;
    // Replaces the whole file with the content (a planned rewrite's after), as WriteStrings does;
    // a new file is created with the access given.
    void WriteContent(const QByteArray& content, FileAccess access = FileAccess::Shared);
    void WriteInteger(const QByteArray& section, const QByteArray& key, int value);

private:
    const QByteArray& Content() const;

    QString m_fileName;
    QByteArray m_content;
    bool m_exists = false; // the file was there when read
};
