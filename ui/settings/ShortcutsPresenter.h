#pragma once
#include <QKeySequence>
#include <QString>

#include <array>
#include <optional>

namespace tovra {

class GlobalShortcutLayer;
class Settings;

// The Shortcuts tab's rows and the recording rules: a recording is stored as QKeySequence
// portable text under "shortcuts/<name>", a cleared one as "" (so it stays cleared after a
// restart instead of falling back to the default). A combination another name uses, or one
// the layer cannot grab afterwards (another program holds it), is refused: the earlier
// stored value is put back and the row shows why.
class ShortcutsPresenter {
public:
    struct Row {
        const char* label;
        const char* name;
    };
    static constexpr std::array<Row, 6> rows{{
        {"Quick-paste launcher:", "quickPaste"},
        {"Notch gallery:", "toggleShelf"},
        {"Pinned shelf:", "toggleFloatingShelf"},
        {"Pause / resume capture:", "togglePause"},
        {"Capture screenshot:", "captureScreenshot"},
        {"Panic wipe:", "panicWipe"},
    }};
    static constexpr const char* header = "Global Shortcuts";
    // The section's footer, naming the recent-clip shortcuts as bound now
    // (ShortcutBindings::recentKeysText; empty when none is bound).
    static QString footer(const QString& recentKeys);
    static constexpr const char* unavailableText =
        "Global shortcuts are unavailable in this session: Wayland doesn\u2019t let programs register "
        "system-wide keys. Log in to an X11 session to use them.";
    static constexpr const char* emptyText = "Record Shortcut";
    static constexpr const char* recordingText = "Type shortcut\u2026";

    ShortcutsPresenter(Settings& settings, GlobalShortcutLayer& layer) : settings_(settings), layer_(layer) {}

    bool available() const;
    // What the recorder shows: the binding in effect, or empty.
    QString displayText(const QString& name);
    // The message under the row, if the binding is not in effect.
    std::optional<QString> problem(const QString& name) const;

    // Records `sequence` for `name`; the refusal message when it was not taken.
    std::optional<QString> record(const QString& name, const QKeySequence& sequence);
    // Leaves the name without a binding.
    void clear(const QString& name);

private:
    void restore(const QString& name, const std::optional<QString>& previous);

    Settings& settings_;
    GlobalShortcutLayer& layer_;
};

}  // namespace tovra
