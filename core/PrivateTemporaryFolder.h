#pragma once
#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace tovra {

// A fresh folder of mode 0700 under a temporary folder, named its prefix and six letters or
// digits: what it holds no other user can read while it exists (a shared /tmp). Removed with
// everything in it on destruction. While it lives the folder is locked (flock), so another
// process of the same user sweeping stale folders leaves it alone.
class PrivateTemporaryFolder {
public:
    // Throws std::filesystem::filesystem_error when the folder cannot be made.
    PrivateTemporaryFolder(const std::filesystem::path& parent, std::string_view prefix);
    ~PrivateTemporaryFolder();
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Removes what a stopped process left in `parent`: real folders of this user named as
    // this class names them with `prefix`, holding nothing but regular files named in `files`,
    // that no living PrivateTemporaryFolder holds locked. Never throws.
    static void removeStale(const std::filesystem::path& parent, std::string_view prefix,
                            std::initializer_list<std::string_view> files);

private:
    std::filesystem::path path_;
    int lock_ = -1;  // the folder, opened and locked for as long as it is in use
};

}  // namespace tovra
