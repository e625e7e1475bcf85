#include "crypto/FileSecretStore.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace tovra {

namespace fs = std::filesystem;

namespace {

fs::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
    throw std::runtime_error("cannot find the home folder");
}

fs::path dataHome() {
    // The base-directory rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') return xdg;
    return homeDirectory() / ".local" / "share";
}

}  // namespace

FileSecretStore::FileSecretStore(fs::path directory, std::shared_ptr<KeyFileIo> io)
    : directory_(std::move(directory)), io_(std::move(io)) {}

FileSecretStore FileSecretStore::defaultStore() { return FileSecretStore(dataHome() / "Tovra" / "keys"); }

fs::path FileSecretStore::path(const std::string& account) const { return directory_ / (account + ".bin"); }

void FileSecretStore::set(const Bytes& bytes, const std::string& account) {
    io_->createDirectories(directory_, 0700);
    const fs::path target = path(account);
    // Mode 0600 from the start, so the key is never readable by others, not even briefly.
    const fs::path temporary = io_->writeTemporary(directory_, account + ".bin", bytes, 0600);
    try {
        io_->rename(temporary, target);
    } catch (...) {
        try {
            io_->removeFile(temporary);
        } catch (...) {
            // The rename's failure is the one to report.
        }
        throw;
    }
    io_->syncDirectory(directory_);
}

std::optional<Bytes> FileSecretStore::get(const std::string& account) { return io_->readFile(path(account)); }

void FileSecretStore::remove(const std::string& account) {
    if (io_->removeFile(path(account))) io_->syncDirectory(directory_);
}

}  // namespace tovra
