/*
 * Stores each secret as a file by writing a hidden temporary file beside the target and renaming
 * it over the old one. File changes go through the injected KeyFileIo, so a test can fail a chosen
 * step, while the clean-up lists the folder directly. A write cut short before its rename leaves
 * its temporary file behind, and removeLeftovers recognises it by name.
 */
#include "crypto/FileSecretStore.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace tovra {

namespace fs = std::filesystem;

namespace {

// An empty HOME counts as unset, and then the user database is asked.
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

// The temporary file is made in the target's own folder so that the rename stays within one file
// system, which it needs to be atomic.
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
        // The inner handler has ended by now, so this rethrows the rename's exception.
        throw;
    }
    io_->syncDirectory(directory_);
}

std::optional<Bytes> FileSecretStore::get(const std::string& account) { return io_->readFile(path(account)); }

namespace {

// ".tovra.<name>.bin." and the six characters mkostemp puts in place of "XXXXXX".
bool isTemporaryName(const std::string& name) {
    constexpr std::string_view prefix = ".tovra.";
    constexpr std::string_view marker = ".bin.";
    constexpr std::size_t suffixLength = 6;
    // The shortest match is 7 + 5 + 6 + 1 = 19 characters, which also keeps the subtraction below
    // from wrapping.
    if (!name.starts_with(prefix) || name.size() < prefix.size() + marker.size() + suffixLength + 1) return false;
    // ".tovra.dek.bin.Ab12Cd" has 21 characters, so the marker must start at 21 - 6 - 5 = 10.
    const std::size_t markerAt = name.size() - suffixLength - marker.size();
    if (name.compare(markerAt, marker.size(), marker) != 0) return false;
    for (std::size_t i = markerAt + marker.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return true;
}

}  // namespace

// Names are collected first so that the folder does not change while it is being listed. A missing
// folder gives an empty list. The file of a set still under way matches too, so the two must not
// overlap.
void FileSecretStore::removeLeftovers() {
    std::error_code error;
    std::vector<fs::path> leftovers;
    for (const auto& entry : fs::directory_iterator(directory_, error)) {
        std::error_code probe;
        // is_regular_file follows links, so the second test is what keeps links out.
        if (isTemporaryName(entry.path().filename().string()) && entry.is_regular_file(probe) &&
            !entry.is_symlink(probe)) {
            leftovers.push_back(entry.path());
        }
    }
    for (const auto& file : leftovers) {
        try {
            io_->removeFile(file);
        } catch (...) {
            // Left for the next attempt.
        }
    }
}

void FileSecretStore::remove(const std::string& account) {
    if (io_->removeFile(path(account))) io_->syncDirectory(directory_);
}

}  // namespace tovra
