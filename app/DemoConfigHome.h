#pragma once
#include <QString>

#include <filesystem>

namespace tovra {

// A demo's own config folder, in `temporary`: the settings file and the login item a demo
// changes are its own, and go with it. It starts with a copy of the real settings file, so the
// user's shortcuts work in the demo. Throws std::filesystem::filesystem_error when the folder
// cannot be made; a settings file that cannot be copied leaves the demo on defaults.
std::filesystem::path makeDemoConfigHome(const std::filesystem::path& temporary, const QString& realSettings);

}  // namespace tovra
