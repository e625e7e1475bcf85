#pragma once
// A home of its own for one launch of the program under test: HOME, the XDG folders, the
// runtime folder (where the single-instance socket lives) and TMPDIR all under one temporary
// folder, so parallel tests never meet each other's vault, settings or socket.
#include <QProcessEnvironment>
#include <QString>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/TempDir.h"

namespace tovra::test {

class ProgramHome {
public:
    ProgramHome();

    // The environment for the program: DISPLAY kept, QT_QPA_PLATFORM and TOVRA_DEMO removed,
    // the variables set here added.
    QProcessEnvironment environment() const;
    void setVariable(const QString& name, const QString& value) { variables_[name] = value; }

    const std::filesystem::path& root() const { return dir_.path(); }
    std::filesystem::path vaultFolder() const { return root() / "data" / "Tovra"; }
    std::filesystem::path runtimeFolder() const { return root() / "runtime"; }
    std::filesystem::path temporaryFolder() const { return root() / "tmp"; }
    std::filesystem::path settingsFile() const { return root() / "config" / "Tovra" / "Tovra.conf"; }

    // Writes "[General]" settings lines (key=value) before the program starts.
    void writeSettings(const std::map<std::string, std::string>& values) const;

    // Every file under the root except the temporary folder, with its size and modification
    // time: what a launch changed.
    std::map<std::string, std::string> snapshot() const;

private:
    TempDir dir_;
    std::map<QString, QString> variables_;
};

}  // namespace tovra::test
