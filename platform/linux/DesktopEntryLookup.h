#pragma once
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovra {

// Finds an application's display name in the desktop's application entries (".desktop"
// files under $XDG_DATA_HOME/applications and each $XDG_DATA_DIRS/applications).
//
// Thread: one thread at a time. Errors: nothing throws; unreadable files, and files that are
// no small regular file, are passed over.
class DesktopEntryLookup {
public:
    // The folders searched, in order, as the environment names them now.
    static std::vector<std::filesystem::path> applicationDirectories();

    // The Name= of the entry "<applicationID>.desktop" (as given, then lower-cased), else of
    // the first entry whose StartupWMClass equals wmClass (ignoring case); absent if none.
    std::optional<std::string> displayName(std::string_view applicationID, std::string_view wmClass);

    // Larger entries are passed over (real ones are a few KiB).
    static constexpr std::size_t maxEntryBytes = 64 * 1024;

    // The Name= and StartupWMClass= of the [Desktop Entry] group of one file. Absent for
    // anything but a regular file (after following links) of at most maxEntryBytes; never
    // waits on the file.
    struct Entry {
        std::optional<std::string> name;
        std::optional<std::string> startupWMClass;
    };
    static std::optional<Entry> readEntry(const std::filesystem::path& file);

private:
    // Entries scanned for StartupWMClass, per folder list, read once per lookup object.
    std::map<std::string, std::optional<std::string>> wmClassNames_;
};

}  // namespace tovra
