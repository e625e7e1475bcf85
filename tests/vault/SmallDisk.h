#pragma once
// A small disk for the vault's tests: a SQLite file system over the default one on which the
// files under one folder may grow only while all of them together stay within a capacity.
// Payload files, which the vault writes itself, count towards it as they lie on the disk, and
// free it when removed. Registered as the default file system while it lives (one at a time):
// connections opened meanwhile use it.
#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace tovra::test {

class SmallDisk {
public:
    explicit SmallDisk(std::filesystem::path root);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // From now on the disk is full: it holds what lies under the root and `spare` bytes more.
    void fillLeaving(std::uintmax_t spare = 0);
    // No limit, as at the start.
    void removeLimit() { capacity_.reset(); }
    // Writes refused for want of room so far.
    int refusedWrites() const { return refused_; }
    // The bytes of every file under the root.
    std::uintmax_t used() const;

    // Whether `growth` more bytes fit; counts a refusal when not.
    bool roomFor(std::uintmax_t growth);
    sqlite3_vfs* parent() const { return parent_; }

private:
    std::filesystem::path root_;
    sqlite3_vfs* parent_ = nullptr;
    sqlite3_vfs vfs_{};
    std::optional<std::uintmax_t> capacity_;
    std::atomic<int> refused_{0};
};

}  // namespace tovra::test
