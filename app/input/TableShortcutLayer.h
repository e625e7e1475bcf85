/*
 * Turns the stored-name strings the settings window uses into ShortcutName values and forwards the
 * calls to the shortcut table, while key checks and display texts come from ShortcutBindings. It
 * holds only a reference, so the table must outlive it.
 */
#pragma once
// The settings window's view of the system-wide shortcuts: the shell's shortcut table.
#include "app/input/GlobalShortcutTable.h"
#include "ui/settings/GlobalShortcutLayer.h"

namespace tovra {

class TableShortcutLayer final : public GlobalShortcutLayer {
public:
    explicit TableShortcutLayer(GlobalShortcutTable& table) : table_(table) {}

    bool isAvailable() const override { return table_.isAvailable(); }
    // Not const, since reading an unreadable stored value makes the table report it. An unknown
    // name reads as unbound.
    QKeySequence binding(const QString& name) override {
        const auto id = ShortcutBindings::fromStoredName(name);
        return id ? table_.binding(*id) : QKeySequence();
    }
    std::optional<QString> problem(const QString& name) const override {
        const auto id = ShortcutBindings::fromStoredName(name);
        // Problems are only current while the table grabs (not in demo mode).
        if (!id || !table_.isRegistered()) return std::nullopt;
        return table_.problem(*id);
    }
    std::optional<QString> titleUsing(const QKeySequence& sequence, const QString& except) override {
        // Checked before `except` is resolved, so a clash with the program's own shortcuts is
        // found even for an unknown name.
        if (auto own = ShortcutBindings::programShortcutTitle(sequence)) return own;
        const auto id = ShortcutBindings::fromStoredName(except);
        if (!id) return std::nullopt;
        // Leaving out the shortcut being recorded lets its present combination be entered again
        // without a conflict.
        const auto other = table_.nameUsing(sequence, *id);
        if (!other) return std::nullopt;
        return GlobalShortcutTable::title(*other);
    }
    bool isUsable(const QKeySequence& sequence) const override {
        return ShortcutBindings::chordFor(sequence).has_value();
    }
    QString displayText(const QKeySequence& sequence) const override {
        return ShortcutBindings::displayText(sequence);
    }
    void setSuspended(bool suspended) override { table_.setSuspended(suspended); }

private:
    GlobalShortcutTable& table_;
};

}  // namespace tovra
