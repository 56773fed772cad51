// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The private copy of a file that a gain program levels instead of the file itself, so that no fate
// of the program (killed, failing, hung, writing garbage) ever touches the user's file, and no name
// of the user's (such as the "NAME.TMP" that mp3gain writes beside the file it levels) is used.
//
// The copy is made in the folder of the file (the target of a symbolic link), 0600, under a hidden
// name of ours, CopyPrefix, the process id, "-", a random part and the file's extension; its ".TMP"
// sibling is ours too. Both are removed when the object goes; a copy left by a process that no longer
// runs (killed) is removed when the next copy is made in that folder. PutInPlace checks the levelled
// copy and puts it in the file's place the way a conversion replaces a file (ReplacementFile).
//
// A file with other hard links is refused (GAIN_HARD_LINKS): replacing it would split the links.
class LevellingCopy {
public:
    static constexpr const char* CopyPrefix = ".tolvane-level-";

    // Raises AppError (GAIN_ARGUMENT with the system's reason, GAIN_HARD_LINKS) when no copy can be made.
    explicit LevellingCopy(const QString& fileName);
    ~LevellingCopy();
    LevellingCopy(const LevellingCopy&) = delete;
    LevellingCopy& operator=(const LevellingCopy&) = delete;

    // The folder of the copy (bytes of its path) and the copy's name in it, for the gain program.
    const QByteArray& Folder() const { return m_folder; }
    QString Name() const;

    // Puts the levelled copy in the file's place once the program named program has ended well. An
    // MP3 file (one not found "not MP3"; a short one may be too short to tell) must still be so to its
    // end with as many whole frames as before (GAIN_DAMAGED, naming the
    // program, otherwise); the file keeps its permissions, owner and group. Raises AppError, leaving
    // the file as it was, when the copy fails the check or the file cannot be replaced.
    void PutInPlace(const QString& program);

private:
    QString m_fileName;               // the user's file
    QByteArray m_folder;              // with a trailing '/'
    QByteArray m_name;                // the copy's name in the folder
    std::optional<unsigned> m_frames; // the MP3 frames of the file; none when it is not an MP3 name
};
