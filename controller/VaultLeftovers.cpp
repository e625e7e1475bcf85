#include "controller/VaultLeftovers.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <string>

namespace tovra::VaultLeftovers {
namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 4> kNames{"vault.sqlite", "vault.sqlite-wal", "vault.sqlite-shm", "blobs"};

bool present(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        throw fs::filesystem_error("cannot inspect the vault folder", path, error);
    }
    return fs::exists(status);
}

bool holdsSomething(const fs::path& path) {
    if (!present(path)) return false;
    if (!fs::is_directory(fs::symlink_status(path))) return true;
    return fs::directory_iterator(path) != fs::directory_iterator();
}

std::string stamp(Timestamp now) {
    using namespace std::chrono;
    const auto day = floor<days>(now);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> time{floor<seconds>(now - day)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02ld%02ld%02ld", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<long>(time.hours().count()), static_cast<long>(time.minutes().count()),
                  static_cast<long>(time.seconds().count()));
    return text;
}

}  // namespace

bool exist(const fs::path& vaultDirectory) {
    // An empty blobs folder is what a vault that never stored a large payload leaves; it
    // alone holds nothing worth keeping.
    return present(vaultDirectory / "vault.sqlite") || present(vaultDirectory / "vault.sqlite-wal") ||
           holdsSomething(vaultDirectory / "blobs");
}

fs::path moveAside(const fs::path& vaultDirectory, Timestamp now) {
    const std::string base = "orphaned-" + stamp(now);
    fs::path target = vaultDirectory / base;
    for (int n = 2; present(target); ++n) target = vaultDirectory / (base + "-" + std::to_string(n));
    fs::create_directory(target);
    for (const char* name : kNames) {
        const fs::path source = vaultDirectory / name;
        if (present(source)) fs::rename(source, target / name);
    }
    return target;
}

}  // namespace tovra::VaultLeftovers
