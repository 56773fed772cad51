#include "mzkUtilsWalker.h"

#include "FileNames.h"
#include "PathBytes.h"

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

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

enum class EntryKind { File, Folder, LinkedFolder };

// The mode of an entry: of the entry itself, or of what it points at when followLink is set.
mode_t ModeOf(int dirFd, const char* name, bool followLink) {
    struct stat info {};
    return fstatat(dirFd, name, &info, followLink ? 0 : AT_SYMLINK_NOFOLLOW) == 0 ? info.st_mode : 0;
}

// What an entry is; a symbolic link counts as a folder (never entered) when it points at one.
EntryKind KindOf(int dirFd, const dirent& entry) {
    const bool isLink =
        entry.d_type == DT_LNK || (entry.d_type == DT_UNKNOWN && S_ISLNK(ModeOf(dirFd, entry.d_name, false)));
    if (isLink)
        return S_ISDIR(ModeOf(dirFd, entry.d_name, true)) ? EntryKind::LinkedFolder : EntryKind::File;
    const bool isFolder =
        entry.d_type == DT_DIR || (entry.d_type == DT_UNKNOWN && S_ISDIR(ModeOf(dirFd, entry.d_name, false)));
    return isFolder ? EntryKind::Folder : EntryKind::File;
}

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

QStringView TrimBlanks(QStringView text) {
    while (!text.isEmpty() && text.front().unicode() <= u' ')
        text = text.mid(1);
    while (!text.isEmpty() && text.back().unicode() <= u' ')
        text.chop(1);
    return text;
}

class Walker {
public:
    Walker(const QString& extensions, bool recurse, const TFileFoundEvent& onFile, const QStringList* exclusions,
           const QString& mask, const TFileFoundEvent& onDirectory, TFileFoundProc onFileProc)
        : m_extensions(extensions), m_recurse(recurse), m_onFile(onFile), m_exclusions(exclusions),
          m_matchAll(mask == QStringLiteral("*.*")), m_mask(PathToBytes(mask)), m_onDirectory(onDirectory),
          m_onFileProc(onFileProc) {}

    void Walk(QString dir) const {
        if (ApplicationTerminating())
            return;
        if (!dir.endsWith(u'/'))
            dir += u'/';
        const DirHandle handle(opendir(PathToBytes(dir).constData()));
        if (!handle)
            return;
        while (const dirent* entry = readdir(handle.get())) {
            if (ApplicationTerminating())
                return;
            if (IsDotOrDotDot(entry->d_name))
                continue;
            const bool matches =
                m_matchAll || fnmatch(m_mask.constData(), entry->d_name, FNM_NOESCAPE | FNM_CASEFOLD) == 0;
            const EntryKind kind = KindOf(dirfd(handle.get()), *entry);
            const QString path = dir + PathFromBytes(entry->d_name);
            if (kind == EntryKind::File) {
                if (matches)
                    VisitFile(path);
            } else if (matches || m_recurse) {
                VisitDirectory(path, kind == EntryKind::Folder);
            }
        }
    }

private:
    void VisitFile(const QString& path) const {
        if (!m_extensions.isEmpty() &&
            !ListContains(ExtractFileExt(path), QStringLiteral(";"), m_extensions, false, false))
            return;
        if (m_onFile)
            m_onFile(path);
        else if (m_onFileProc)
            m_onFileProc(path);
    }

    void VisitDirectory(const QString& path, bool mayEnter) const {
        if (m_onDirectory)
            m_onDirectory(path);
        if (!m_recurse || !mayEnter)
            return;
        if (m_exclusions && m_exclusions->contains(path, Qt::CaseInsensitive))
            return;
        Walk(path);
    }

    const QString& m_extensions;
    bool m_recurse;
    const TFileFoundEvent& m_onFile;
    const QStringList* m_exclusions;
    bool m_matchAll;
    QByteArray m_mask;
    const TFileFoundEvent& m_onDirectory;
    TFileFoundProc m_onFileProc;
};
} // namespace

void WalkDirectory(const QString& dir, const QString& extensions, bool recurse, const TFileFoundEvent& onFile,
                   const QStringList* exclusions, const QString& mask, const TFileFoundEvent& onDirectory,
                   TFileFoundProc onFileProc) {
    if (dir.isEmpty())
        throw std::invalid_argument("WalkDirectory needs a folder");
    Walker(extensions, recurse, onFile, exclusions, mask, onDirectory, onFileProc).Walk(dir);
}

bool ListContains(QString item, QString separator, QString list, bool caseSensitive, bool trimItems) {
    if (!caseSensitive) {
        item = UpperCaseAZ(std::move(item));
        separator = UpperCaseAZ(std::move(separator));
        list = UpperCaseAZ(std::move(list));
    }
    const QStringView wanted = trimItems ? TrimBlanks(item) : QStringView(item);
    if (list.isEmpty())
        return false;
    if (separator.isEmpty() || !list.contains(separator))
        return wanted == list;
    for (qsizetype start = 0;;) {
        const qsizetype end = list.indexOf(separator, start);
        const QStringView piece = QStringView(list).mid(start, end < 0 ? -1 : end - start);
        if ((trimItems ? TrimBlanks(piece) : piece) == wanted)
            return true;
        if (end < 0)
            return false;
        start = end + separator.size();
    }
}

bool ApplicationTerminating() {
    return terminating.load(std::memory_order_relaxed);
}

void SetApplicationTerminating(bool value) {
    terminating.store(value, std::memory_order_relaxed);
}
