#pragma once
// The file operations the file secret store is built from, behind an interface so that tests
// can make any single step fail (they run as root, where permissions cannot).
#include <sys/types.h>

#include <filesystem>
#include <optional>

#include "core/Types.h"

namespace tovra {

// Contract: every failure throws std::system_error (or std::filesystem::filesystem_error).
// Stateless; safe from any thread.
class KeyFileIo {
public:
    virtual ~KeyFileIo() = default;
    // Creates the folder and any missing parents; each folder created gets `mode`. An existing
    // folder is left as it is.
    virtual void createDirectories(const std::filesystem::path& directory, mode_t mode) = 0;
    // The whole file, or nothing when no file exists at the path.
    virtual std::optional<Bytes> readFile(const std::filesystem::path& file) = 0;
    // Writes the bytes to a new uniquely named file in `directory`, with `mode` set before any
    // byte is written, flushed to the disk; returns its path.
    virtual std::filesystem::path writeTemporary(const std::filesystem::path& directory, const std::string& stem,
                                                 const Bytes& bytes, mode_t mode) = 0;
    // Atomically replaces `to` with `from`.
    virtual void rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    // Flushes the folder's entries (a rename inside it) to the disk.
    virtual void syncDirectory(const std::filesystem::path& directory) = 0;
    // Removes a file; false when there was none.
    virtual bool removeFile(const std::filesystem::path& file) = 0;
};

// The real thing, on POSIX calls.
class PosixKeyFileIo : public KeyFileIo {
public:
    void createDirectories(const std::filesystem::path& directory, mode_t mode) override;
    std::optional<Bytes> readFile(const std::filesystem::path& file) override;
    std::filesystem::path writeTemporary(const std::filesystem::path& directory, const std::string& stem,
                                         const Bytes& bytes, mode_t mode) override;
    void rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
    void syncDirectory(const std::filesystem::path& directory) override;
    bool removeFile(const std::filesystem::path& file) override;
};

}  // namespace tovra
