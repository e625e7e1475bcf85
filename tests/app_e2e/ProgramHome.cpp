/*
 * Builds the folder tree that one launch of the program lives in, the environment that points to
 * it, and a record of the files found there. The folders exist as soon as the constructor returns,
 * but the settings file only after writeSettings. Two snapshots can be compared to see what a run
 * changed.
 */
#include "tests/app_e2e/ProgramHome.h"

#include <fstream>

#include "tests/support/qt/QtWarningGuard.h"

namespace tovra::test {

namespace fs = std::filesystem;

ProgramHome::ProgramHome() {
    for (const char* folder : {"data", "config", "cache", "runtime", "tmp"}) fs::create_directories(root() / folder);
    // The XDG rules want a runtime folder that only its owner can enter; replace also clears the
    // bits the umask left to others.
    fs::permissions(runtimeFolder(), fs::perms::owner_all, fs::perm_options::replace);
}

QProcessEnvironment ProgramHome::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "TOVRA_DEMO"}) environment.remove(name);
    auto set = [&](const char* name, const fs::path& path) {
        environment.insert(name, QString::fromStdString(path.string()));
    };
    set("HOME", root());
    set("XDG_DATA_HOME", root() / "data");
    set("XDG_CONFIG_HOME", root() / "config");
    set("XDG_CACHE_HOME", root() / "cache");
    set("XDG_RUNTIME_DIR", runtimeFolder());
    set("TMPDIR", temporaryFolder());
    // The program's own Qt messages say their kind, so a test can tell its warnings apart.
    environment.insert("QT_MESSAGE_PATTERN", QString::fromLatin1(kTaggedMessagePattern));
    // Applied last, so a variable set by the test wins over the system's value and the folders
    // above.
    for (const auto& [name, value] : variables_) environment.insert(name, value);
    return environment;
}

void ProgramHome::writeSettings(const std::map<std::string, std::string>& values) const {
    fs::create_directories(settingsFile().parent_path());
    std::ofstream out(settingsFile());
    out << "[General]\n";
    for (const auto& [key, value] : values) out << key << "=" << value << "\n";
}

std::map<std::string, std::string> ProgramHome::snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root())) {
        const fs::path relative = fs::relative(entry.path(), root());
        // Only the first path component counts: "tmp/x" is skipped, "data/tmp/x" is not. Folders
        // and sockets are no regular files, so a fresh home gives an empty map.
        if (*relative.begin() == "tmp" || !entry.is_regular_file()) continue;
        files[relative.string()] = std::to_string(entry.file_size()) + "@" +
                                   std::to_string(entry.last_write_time().time_since_epoch().count());
    }
    return files;
}

}  // namespace tovra::test
