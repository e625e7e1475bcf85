#pragma once
#include <QString>

namespace tovra::MenuText {

// A text for a menu item or one of Qt's stock buttons, shown as it stands. Those read a lone
// "&" as the mark of a keyboard mnemonic and hide it ("Transform & Paste" would show as
// "Transform _Paste", a collection named "Q&A" as "QA"); each "&" is doubled.
QString literal(const QString& text);

// The longest name an item shows; longer ones end in "…". A menu is as wide as its widest
// item, and Qt lays a long menu out in columns that then run off the screen.
inline constexpr qsizetype longestShownName = 60;

// A name the user gave (a collection's) as a menu item: literal, on one line (a tab would
// start the shortcut column, a line break a second line), and at most longestShownName long.
QString name(const QString& text);

}  // namespace tovra::MenuText
