#include "ui/chrome/ShortcutMatch.h"

namespace tovra {

bool matchesShortcut(const QKeySequence& sequence, const QKeyEvent& event) {
    if (sequence.isEmpty()) return false;
    const QKeyCombination chord = sequence[0];
    const Qt::KeyboardModifiers relevant = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    int key = event.key();
    // Shift turns letters' keys into their own codes already; symbols vary by layout.
    if (key >= 'a' && key <= 'z') key -= 32;
    return key == chord.key() && (event.modifiers() & relevant) == (chord.keyboardModifiers() & relevant);
}

}  // namespace tovra
