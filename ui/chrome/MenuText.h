#pragma once
#include <QString>

namespace tovra::MenuText {

// A text for a menu item or one of Qt's stock buttons, shown as it stands. Those read a lone
// "&" as the mark of a keyboard mnemonic and hide it ("Transform & Paste" would show as
// "Transform _Paste", a collection named "Q&A" as "QA"); each "&" is doubled.
QString literal(const QString& text);

}  // namespace tovra::MenuText
