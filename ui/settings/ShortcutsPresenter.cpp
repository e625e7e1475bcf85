/*
 * Turns a typed key combination into a stored binding, or into a sentence saying why it was
 * refused. A recording is tested for usability, then for a clash with another name, then written
 * to the settings; the layer's verdict on the new binding is read after that write, and a bad one
 * puts the earlier value back.
 */
#include "ui/settings/ShortcutsPresenter.h"

#include "controller/Settings.h"
#include "ui/settings/GlobalShortcutLayer.h"

namespace tovra {

QString ShortcutsPresenter::footer(const QString& recentKeys) {
    const QString recent = recentKeys.isEmpty() ? QStringLiteral("Recent clips have no shortcuts.")
                                                : QStringLiteral("Recent clips paste with %1.").arg(recentKeys);
    return recent + QStringLiteral(" Panic wipe has no default and asks for confirmation.");
}

bool ShortcutsPresenter::available() const { return layer_.isAvailable(); }

QString ShortcutsPresenter::displayText(const QString& name) { return layer_.displayText(layer_.binding(name)); }

std::optional<QString> ShortcutsPresenter::problem(const QString& name) const { return layer_.problem(name); }

std::optional<QString> ShortcutsPresenter::record(const QString& name, const QKeySequence& sequence) {
    if (!layer_.isUsable(sequence)) {
        if (!sequence.isEmpty() && (sequence[0].keyboardModifiers() & Qt::KeypadModifier)) {
            return QStringLiteral("Keypad keys can\u2019t be global shortcuts. Use a key of the main keyboard.");
        }
        return QStringLiteral("%1 can\u2019t be a global shortcut. Use a key with Ctrl, Alt or Super.")
            .arg(sequence.toString(QKeySequence::NativeText));
    }
    // Tested before the write, so a clash leaves the stored value untouched.
    if (const auto other = layer_.titleUsing(sequence, name)) {
        return QStringLiteral("%1 is already the shortcut for %2.").arg(layer_.displayText(sequence), *other);
    }
    // Read before it is overwritten. No stored value and a stored empty string are different
    // states, and restore() needs to tell them apart.
    const std::optional<QString> previous = settings_.shortcutBinding(name);
    // The layer re-grabs on this write; a grab another program holds shows up as a problem.
    settings_.setShortcutBinding(name, sequence.toString(QKeySequence::PortableText));
    if (const auto problem = layer_.problem(name)) {
        restore(name, previous);
        return problem;
    }
    return std::nullopt;
}

void ShortcutsPresenter::clear(const QString& name) { settings_.setShortcutBinding(name, QString()); }

void ShortcutsPresenter::restore(const QString& name, const std::optional<QString>& previous) {
    if (previous) {
        settings_.setShortcutBinding(name, *previous);
    } else {
        // Writing an empty string here would turn a name that was on its default into a cleared
        // one.
        settings_.resetShortcutBinding(name);
    }
}

}  // namespace tovra
