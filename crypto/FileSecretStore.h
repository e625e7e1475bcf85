#pragma once
#include <filesystem>
#include <memory>

#include "crypto/KeyFileIo.h"
#include "crypto/SecretStore.h"

namespace tovra {

// One file per account, "<account>.bin", directly inside a private folder. The file holds
// exactly the stored bytes. Writes are atomic (temporary file, mode 0600, fsync, rename,
// folder fsync), so a failed or interrupted write leaves the previous file intact.
// Failures are the file system's errors (std::filesystem::filesystem_error).
class FileSecretStore final : public SecretStore {
public:
    explicit FileSecretStore(std::filesystem::path directory,
                             std::shared_ptr<KeyFileIo> io = std::make_shared<PosixKeyFileIo>());

    // $XDG_DATA_HOME/Tovra/keys, with ~/.local/share when XDG_DATA_HOME is unset, empty or
    // not absolute.
    static FileSecretStore defaultStore();

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path path(const std::string& account) const;

    // Creates the folder (0700) on first use; never called by get or remove.
    void set(const Bytes& bytes, const std::string& account) override;
    std::optional<Bytes> get(const std::string& account) override;
    void remove(const std::string& account) override;
    // Removes the hidden temporary files of writes that never reached their rename
    // (".tovra.<name>.bin.XXXXXX", regular files only).
    void removeLeftovers() override;

private:
    std::filesystem::path directory_;
    std::shared_ptr<KeyFileIo> io_;
};

}  // namespace tovra
