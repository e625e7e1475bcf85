#pragma once
#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace tovra {

// A fresh folder of mode 0700 under a temporary folder, named its prefix and six letters or
// digits: what it holds no other user can read while it exists (a shared /tmp). Removed with
// everything in it on destruction.
class PrivateTemporaryFolder {
public:
    // Throws std::filesystem::filesystem_error when the folder cannot be made.
    PrivateTemporaryFolder(const std::filesystem::path& parent, std::string_view prefix);
    ~PrivateTemporaryFolder();
    PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;
    PrivateTemporaryFolder& operator=(const PrivateTemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // Removes what a stopped process left in `parent`: real folders of this user named as
    // this class names them with `prefix`, holding nothing but regular files named in `files`.
    // Call it only while no such folder of this process is in use. Never throws.
    static void removeStale(const std::filesystem::path& parent, std::string_view prefix,
                            std::initializer_list<std::string_view> files);

private:
    std::filesystem::path path_;
};

}  // namespace tovra
