#pragma once
#include <QKeyEvent>
#include <QKeySequence>

namespace tovra {

// Whether the pressed key is `sequence`'s (single) chord, comparing only Shift, Ctrl, Alt and
// Super. A panel holding the keyboard grab uses it to close on its own global shortcut, which
// cannot fire while the grab is held.
bool matchesShortcut(const QKeySequence& sequence, const QKeyEvent& event);

}  // namespace tovra
