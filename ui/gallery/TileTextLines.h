#pragma once
#include <QFont>
#include <QString>
#include <QStringList>

namespace tovra {

// The lines a small tile shows of `text` in `width` pixels: at most `maxLines`, wrapped at
// word boundaries (anywhere in a long word), the preview's own line breaks kept, and the last
// line cut with an ellipsis when more text follows. Main thread (font metrics).
QStringList tileTextLines(const QString& text, const QFont& font, int width, int maxLines);

}  // namespace tovra
