#pragma once
#include <filesystem>

#include "core/Types.h"

namespace tovra {

// Writes one sealed payload file for the vault. Implementations must be safe to call from
// the thread that holds the database writer and throw std::filesystem::filesystem_error /
// std::system_error on failure, leaving nothing under the final name.
class BlobFileWriter {
public:
    virtual ~BlobFileWriter() = default;
    virtual void write(const std::filesystem::path& destination, const Bytes& contents) = 0;
};

// Atomic and durable: a temporary file beside the destination (mode 0600) is written,
// fsynced, renamed into place, and the folder is fsynced, so a committed row never points at
// a file that a crash could lose. Stateless, thread-safe.
class AtomicBlobFileWriter final : public BlobFileWriter {
public:
    void write(const std::filesystem::path& destination, const Bytes& contents) override;
};

// Reads a whole file; throws std::filesystem::filesystem_error (with the errno, e.g. "no
// such file") when it cannot be opened or read.
Bytes readWholeFile(const std::filesystem::path& path);

}  // namespace tovra
