#pragma once
#include <QString>
#include <QStringList>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "crypto/KeyProtector.h"
#include "crypto/SecretStore.h"
#include "import/ClipImporter.h"
#include "vault/BlobFileWriter.h"

namespace tovra {

class Pasteboard;
class FrontmostApplication;
class Scheduler;
class Clock;
class SyntheticKeyboard;
class ScreenshotTool;
class Settings;
class ToastCenter;
class QuickLookCenter;
class WebsitePreviewCache;

// Everything the controller needs from outside, built by the composition root (app/main.cpp)
// or by a test. The referenced objects must outlive the controller; all of them are used on
// the main thread only.
struct ControllerDependencies {
    // Platform services.
    Pasteboard& pasteboard;
    FrontmostApplication& frontmost;
    Scheduler& scheduler;
    const Clock& clock;
    SyntheticKeyboard& keyboard;
    ScreenshotTool& screenshots;

    // The user's settings, read at the moment they act.
    Settings& settings;

    // Shared presentation services.
    ToastCenter& toasts;
    QuickLookCenter& quickLook;
    WebsitePreviewCache& previewCache;

    // The key hierarchy outside demo mode (demo mode always uses a software key and an
    // in-memory store of its own).
    std::shared_ptr<const KeyProtector> keyProtector;
    std::shared_ptr<SecretStore> secretStore;

    // The vault folder outside demo mode ($XDG_DATA_HOME/Tovra), and the folder in which the
    // demo vault gets its throw-away directory.
    std::filesystem::path vaultDirectory;
    std::filesystem::path temporaryDirectory;

    // What decides demo mode: the process arguments (without the program name or with it),
    // the value of TOVRA_DEMO (absent when unset) and the program's bundle identifier.
    QStringList arguments;
    std::optional<std::string> demoEnvironmentValue;
    std::optional<QString> bundleIdentifier;

    // How the vault writes sealed payload files; null for the atomic default.
    std::shared_ptr<BlobFileWriter> blobWriter;

    // The other manager's history reader; null for Maccy's store.
    std::shared_ptr<const ClipImporter> importer = nullptr;
};

// $XDG_DATA_HOME/Tovra, with ~/.local/share when XDG_DATA_HOME is unset, empty or relative
// (the rule the key store's default folder follows, so keys and vault stay together).
std::filesystem::path defaultVaultDirectory();

}  // namespace tovra
