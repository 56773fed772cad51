#pragma once

#include "Codec.h"
#include "UniqueFd.h"
#include "ViewNames.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <vector>

// One file of the view opened for reading: the real file's bytes, converted when the view shows it
// under its converted name.
class ViewFile {
public:
    // settings: the scramble settings of a converted file; null for a file shown as it is.
    ViewFile(UniqueFd fd, AlgorithmSnapshot settings, bool scramble)
        : m_fd(std::move(fd)), m_settings(std::move(settings)), m_scramble(scramble) {}

    // Reads up to size bytes at offset into buffer: exactly the bytes a full conversion of the file
    // has there (the key position is the offset modulo the key length). Returns the number of
    // bytes, fewer only at the end of the file, or the negated errno of the failing read. Several
    // threads may read at once.
    std::int64_t ReadAt(std::uint8_t* buffer, std::size_t size, std::int64_t offset) const;

private:
    UniqueFd m_fd;
    AlgorithmSnapshot m_settings;
    bool m_scramble;
};

// A read-only view of a real folder and its subfolders: convertible files appear under their
// converted names (ViewNames.h) and read converted with the settings given; everything else
// appears as it is. Paths of the view are absolute ("/" is the folder itself) and bytes. Every
// operation returns 0 (or a count) or the negated errno of what failed, as FUSE expects; a failure
// concerns that path alone.
class FolderView {
public:
    // Opens the folder (raises AppError naming it when it cannot); later renames of the folder
    // do not move the view.
    FolderView(const std::string& folder, ViewDirection direction, AlgorithmSnapshot settings);

    // Attributes of the real entry, links followed (a broken link shows as a link): sizes, times,
    // owners and read permissions as they are, without write permissions.
    int Stat(const char* viewPath, struct stat& attributes) const;
    // The names of a folder of the view, "." and ".." left out.
    int List(const char* viewPath, std::vector<std::string>& names) const;
    // The target of a broken link, cut to size - 1 bytes and ended with a zero byte.
    int ReadLink(const char* viewPath, char* target, std::size_t size) const;
    int StatFs(struct statvfs& attributes) const;
    int Open(const char* viewPath, std::unique_ptr<ViewFile>& file) const;

private:
    struct RealPath {
        std::string path; // relative to the folder
        bool converted = false;
    };
    int Resolve(const char* viewPath, RealPath& real) const;

    UniqueFd m_folder;
    ViewDirection m_direction;
    AlgorithmSnapshot m_settings;
};
