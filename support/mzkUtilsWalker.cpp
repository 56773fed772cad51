// SPDX-License-Identifier: GPL-3.0-or-later
#include "mzkUtilsWalker.h"

#include "AppError.h"
#include "FileErrors.h"
#include "FileNames.h"
#include "PathBytes.h"
#include "ReplacementFile.h"
#include "UniqueDir.h"

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace {
std::atomic<bool> terminating{false};

enum class EntryKind { File, Folder, LinkedFolder, Other };

// The mode of an entry: of the entry itself, or of what it points at when followLink is set.
mode_t ModeOf(int dirFd, const char* name, bool followLink) {
    // A failed fstatat gives 0, so an entry that vanished or a link with no target reads as no
    // type at all and ends up as Other.
    struct stat info {};
    return fstatat(dirFd, name, &info, followLink ? 0 : AT_SYMLINK_NOFOLLOW) == 0 ? info.st_mode : 0;
}

// What an entry is; a symbolic link counts as what it points at (a folder is never entered
// through it), a broken link as Other, like a pipe, a device or a socket.
EntryKind KindOf(int dirFd, const dirent& entry) {
    // The type from the directory listing saves a stat call. DT_UNKNOWN, from file systems that
    // leave it unset, falls back to asking the entry itself. Any other listed type (DT_FIFO,
    // DT_SOCK, a device) maps to 0 and so to Other.
    const mode_t own = entry.d_type == DT_REG       ? S_IFREG
                       : entry.d_type == DT_DIR     ? S_IFDIR
                       : entry.d_type == DT_LNK     ? S_IFLNK
                       : entry.d_type == DT_UNKNOWN ? ModeOf(dirFd, entry.d_name, false) & S_IFMT
                                                    : 0;
    if (S_ISLNK(own)) {
        // Only a link's target is read through the link. LinkedFolder stays apart from Folder so
        // that VisitDirectory reports such a folder but does not enter it.
        const mode_t target = ModeOf(dirFd, entry.d_name, true);
        return S_ISDIR(target) ? EntryKind::LinkedFolder : S_ISREG(target) ? EntryKind::File : EntryKind::Other;
    }
    return S_ISDIR(own) ? EntryKind::Folder : S_ISREG(own) ? EntryKind::File : EntryKind::Other;
}

bool IsDotOrDotDot(const char* name) {
    // Only the exact names "." and ".." are skipped; ".git" passes because its second character is
    // 'g'.
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

QStringView TrimBlanks(QStringView text) {
    // Code points up to 0x20 are space and control characters; an all-blank text trims to empty.
    while (!text.isEmpty() && text.front().unicode() <= u' ')
        text = text.mid(1);
    while (!text.isEmpty() && text.back().unicode() <= u' ')
        text.chop(1);
    return text;
}

class Walker {
public:
    Walker(const QString& extensions, bool recurse, const TFileFoundEvent& onFile, const QStringList* exclusions,
           const QString& mask, const TFileFoundEvent& onDirectory, TFileFoundProc onFileProc,
           const TFileFoundEvent& onSkipped, const TFolderUnreadableEvent& onUnreadable)
        : m_extensions(extensions), m_recurse(recurse), m_onFile(onFile), m_exclusions(exclusions),
          m_matchAll(mask == QStringLiteral("*.*")), m_mask(PathToBytes(mask)), m_onDirectory(onDirectory),
          m_onFileProc(onFileProc), m_onSkipped(onSkipped), m_onUnreadable(onUnreadable) {}

    void Walk(QString dir) const {
        if (ApplicationTerminating())
            return;
        // The trailing '/' lets each child path be built by plain concatenation. The unreadable
        // callback gets it chopped off, so "/a" and "/a/" both report "/a".
        if (!dir.endsWith(u'/'))
            dir += u'/';
        const UniqueDir handle(opendir(PathToBytes(dir).constData()));
        if (!handle) {
            // With no handler, an unreadable folder yields nothing and its parent's walk goes on.
            if (m_onUnreadable)
                m_onUnreadable(dir.chopped(1), errno);
            return;
        }
        while (const dirent* entry = readdir(handle.get())) {
            if (ApplicationTerminating())
                return;
            if (IsDotOrDotDot(entry->d_name))
                continue;
            // "*.*" takes the shortcut because fnmatch would require a dot: "README" matches only
            // through m_matchAll. FNM_NOESCAPE makes '\' literal, and FNM_CASEFOLD ignores case.
            const bool matches =
                m_matchAll || fnmatch(m_mask.constData(), entry->d_name, FNM_NOESCAPE | FNM_CASEFOLD) == 0;
            // The entry's type is resolved relative to the open directory, so no full path is
            // needed for the stat calls.
            const EntryKind kind = KindOf(dirfd(handle.get()), *entry);
            const QString path = dir + PathFromBytes(entry->d_name);
            // A file needs a mask match and a non-temporary name. A folder is visited when it
            // matches or when recursing, so under Recurse a folder failing the mask is still
            // reported and entered.
            if (kind == EntryKind::File || kind == EntryKind::Other) {
                if (matches && !IsOurTemporaryName(entry->d_name))
                    VisitFile(path, kind == EntryKind::File);
            } else if (matches || m_recurse) {
                VisitDirectory(path, kind == EntryKind::Folder);
            }
        }
    }

private:
    void VisitFile(const QString& path, bool regular) const {
        if (!m_extensions.isEmpty() &&
            !ListContains(ExtractFileExt(path), QStringLiteral(";"), m_extensions, false, false))
            return;
        // An entry that is not a regular file reaches onSkipped only after passing both the mask
        // and the extension filter.
        if (!regular) {
            if (m_onSkipped)
                m_onSkipped(path);
        } else if (m_onFile)
            m_onFile(path);
        else if (m_onFileProc)
            m_onFileProc(path);
    }

    void VisitDirectory(const QString& path, bool mayEnter) const {
        // Reporting comes before the recursion and exclusion checks, so linked and excluded
        // folders are still passed to onDirectory.
        if (m_onDirectory)
            m_onDirectory(path);
        if (!m_recurse || !mayEnter)
            return;
        // The path has no trailing '/', so an exclusion written with one never matches.
        if (m_exclusions && m_exclusions->contains(path, Qt::CaseInsensitive))
            return;
        Walk(path);
    }

    // These references point at WalkDirectory's arguments; the Walker lives only for that call.
    const QString& m_extensions;
    bool m_recurse;
    const TFileFoundEvent& m_onFile;
    const QStringList* m_exclusions;
    bool m_matchAll;
    QByteArray m_mask;
    const TFileFoundEvent& m_onDirectory;
    TFileFoundProc m_onFileProc;
    const TFileFoundEvent& m_onSkipped;
    const TFolderUnreadableEvent& m_onUnreadable;
};
} // namespace

void WalkDirectory(const QString& dir, const QString& extensions, bool recurse, const TFileFoundEvent& onFile,
                   const QStringList* exclusions, const QString& mask, const TFileFoundEvent& onDirectory,
                   TFileFoundProc onFileProc, const TFileFoundEvent& onSkipped,
                   const TFolderUnreadableEvent& onUnreadable) {
    // Without this check an empty folder name would get '/' appended and the root would be walked.
    if (dir.isEmpty())
        throw std::invalid_argument("WalkDirectory needs a folder");
    Walker(extensions, recurse, onFile, exclusions, mask, onDirectory, onFileProc, onSkipped, onUnreadable).Walk(dir);
}

void ThrowFolderUnreadable(const QString& path, int error) {
    throw AppError(QStringLiteral("Cannot open folder \"%1\". %2").arg(PathForDisplay(path), SystemText(error)),
                   {Text::CANNOT_OPEN_FOLDER, path, {}, error});
}

bool ListContains(QString item, QString separator, QString list, bool caseSensitive, bool trimItems) {
    // Item, separator and list are folded alike, so "a" is found in "X;A".
    if (!caseSensitive) {
        item = UpperCaseAZ(std::move(item));
        separator = UpperCaseAZ(std::move(separator));
        list = UpperCaseAZ(std::move(list));
    }
    const QStringView wanted = trimItems ? TrimBlanks(item) : QStringView(item);
    // An empty list contains nothing, even an empty item.
    if (list.isEmpty())
        return false;
    if (separator.isEmpty() || !list.contains(separator))
        return wanted == list;
    // For the list "a;;b" with ";", the pieces are "a" (end 1), "" (start 2, end 2) and "b" (start
    // 3, end -1, where mid takes the rest), so an empty item is found.
    for (qsizetype start = 0;;) {
        const qsizetype end = list.indexOf(separator, start);
        const QStringView piece = QStringView(list).mid(start, end < 0 ? -1 : end - start);
        if ((trimItems ? TrimBlanks(piece) : piece) == wanted)
            return true;
        if (end < 0)
            return false;
        // Skipping the separator's full size keeps separators longer than one character working.
        start = end + separator.size();
    }
}

bool ApplicationTerminating() {
    return terminating.load(std::memory_order_relaxed);
}

void SetApplicationTerminating(bool value) {
    terminating.store(value, std::memory_order_relaxed);
}
