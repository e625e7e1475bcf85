/*
 * Turns an application identifier or a window class into a display name by reading desktop
 * entries. displayName() first tries files named after the identifier, and only if none yields a
 * non-empty name does it go through whole folders for a matching StartupWMClass. Both routes use
 * readEntry(), which parses text loaded under a size cap. Scan results are remembered in
 * wmClassNames_, while the route by file name reads the disk on every call.
 */
#include "platform/linux/DesktopEntryLookup.h"

#include "core/AsciiText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <system_error>

namespace tovra {
namespace {

std::string trim(std::string_view text) {
    // Carriage returns are stripped too, so entries with CRLF line ends parse the same. Text of
    // nothing but blanks gives an empty string.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// An application identifier becomes part of a file name: refuse anything that could leave
// the folder or name a hidden file.
bool isSafeFileStem(std::string_view stem) {
    return !stem.empty() && stem.front() != '.' && stem.find('/') == std::string_view::npos &&
           stem.find('\0') == std::string_view::npos && stem.size() < 256;
}

// The whole content of a small regular file; absent for anything else. Entries are read on
// the main thread, so a FIFO (whose open waits for a writer), a link to a device that never
// ends (/dev/zero) or a huge file must cost nothing: links are resolved and the target is
// checked before it is opened, opened without waiting, checked again on the open file, and
// read no further than the cap.
std::optional<std::string> readSmallRegularFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    // Closes the descriptor on every return path below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > static_cast<off_t>(DesktopEntryLookup::maxEntryBytes)) {
        return std::nullopt;
    }
    // The extra byte tells a file of exactly 65536 bytes, which is accepted, from a longer one:
    // once 65537 bytes have been read, the file is over the cap.
    std::string content(DesktopEntryLookup::maxEntryBytes + 1, '\0');
    std::size_t filled = 0;
    while (filled < content.size()) {
        const ssize_t got = ::read(fd, content.data() + filled, content.size() - filled);
        // A signal interrupted the read before any data came, so it is simply tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    if (filled > DesktopEntryLookup::maxEntryBytes) return std::nullopt;  // grew since fstat
    content.resize(filled);
    return content;
}

}  // namespace

std::vector<std::filesystem::path> DesktopEntryLookup::applicationDirectories() {
    std::vector<std::filesystem::path> dirs;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // An empty variable counts as unset. The user's own folder goes first, so its entries win over
    // system ones.
    if (dataHome && *dataHome) {
        dirs.emplace_back(std::filesystem::path(dataHome) / "applications");
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dirs.emplace_back(std::filesystem::path(home) / ".local/share/applications");
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string list = (dataDirs && *dataDirs) ? dataDirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= list.size()) {
        // The last piece has no colon after it, so npos is cut down to the list's size. For
        // "/a::/b", start takes the values 0, 3 and 4: the empty piece at 3 is skipped, and start
        // then becomes 7, past the size of 6, which ends the loop.
        const size_t end = std::min(list.find(':', start), list.size());
        if (end > start) dirs.emplace_back(std::filesystem::path(list.substr(start, end - start)) / "applications");
        start = end + 1;
    }
    return dirs;
}

std::optional<DesktopEntryLookup::Entry> DesktopEntryLookup::readEntry(const std::filesystem::path& file) {
    const std::optional<std::string> content = readSmallRegularFile(file);
    if (!content) return std::nullopt;
    std::istringstream in(*content);
    Entry entry;
    bool inMainGroup = false;
    std::string line;
    for (int lines = 0; std::getline(in, line) && lines < 10000; ++lines) {
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        if (t[0] == '[') {
            if (inMainGroup) break;  // the main group is over
            inMainGroup = t == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        const size_t eq = t.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim(std::string_view(t).substr(0, eq));
        const std::string value = trim(std::string_view(t).substr(eq + 1));
        // The first occurrence of a key is kept, and the match is exact, so a translated key such
        // as "Name[de]" is passed over.
        if (key == "Name" && !entry.name) entry.name = value;
        if (key == "StartupWMClass" && !entry.startupWMClass) entry.startupWMClass = value;
    }
    return entry;
}

std::optional<std::string> DesktopEntryLookup::displayName(std::string_view applicationID, std::string_view wmClass) {
    const std::vector<std::filesystem::path> dirs = applicationDirectories();
    if (isSafeFileStem(applicationID)) {
        std::vector<std::string> stems{std::string(applicationID)};
        // The lower-cased stem comes second and is left out when it equals the first. Since stems
        // are the outer loop, the exact spelling in a late folder beats the lower-cased one in an
        // early folder.
        if (asciiLowercased(applicationID) != applicationID) stems.push_back(asciiLowercased(applicationID));
        for (const std::string& stem : stems) {
            for (const auto& dir : dirs) {
                const auto file = dir / (stem + ".desktop");
                if (auto entry = readEntry(file); entry && entry->name && !entry->name->empty()) return entry->name;
            }
        }
    }
    if (wmClass.empty()) return std::nullopt;

    // The folder list is part of the key, so a change to the environment variables leads to a new
    // scan instead of an answer found in other folders.
    std::string key = asciiLowercased(wmClass) + '\n';
    for (const auto& dir : dirs) key += dir.string() + ':';
    if (auto it = wmClassNames_.find(key); it != wmClassNames_.end()) return it->second;

    std::optional<std::string> found;
    for (const auto& dir : dirs) {
        std::error_code ec;
        std::filesystem::directory_iterator it(dir, ec), end;
        std::vector<std::filesystem::path> files;
        // A missing or unreadable folder sets ec and adds no files; an error midway ends the
        // listing with the files gathered so far.
        for (; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".desktop") files.push_back(it->path());
        // Directory order is unspecified; sorting makes the choice between several matching
        // entries in one folder repeatable.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const auto entry = readEntry(file);
            if (entry && entry->startupWMClass && asciiLowercased(*entry->startupWMClass) == asciiLowercased(wmClass) && entry->name &&
                !entry->name->empty()) {
                found = entry->name;
                break;
            }
        }
        if (found) break;
    }
    // A miss is stored as well, so an unknown class costs one scan, not one per call.
    wmClassNames_[key] = found;
    return found;
}

}  // namespace tovra
