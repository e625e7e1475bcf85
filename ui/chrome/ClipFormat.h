#pragma once
#include <QString>

#include "core/Clip.h"
#include "core/ClipKind.h"
#include "core/Types.h"

namespace tovra {

// The word every surface uses for a kind ("Text", "Links", …).
QString label(ClipKind kind);
// The symbol every surface shows for a kind (a SymbolIcon name).
QString symbolName(ClipKind kind);
// The label of the clip's kind.
QString kindLabel(const Clip& clip);

namespace ClipFormat {
// A clip's age in the short form of the lists: "now", "5m", "3h", "2d", then the abbreviated
// month and day in the current locale and time zone (e.g. "Mar 4"). Pure; any thread.
QString relativeTime(Timestamp date, Timestamp now);
// The abbreviated date and the short time in the current locale and time zone: "Dec 13, 2026,
// 4:40 PM", "13. Dez. 2026, 16:40", "2026年12月13日 16:40". Pure; any thread.
QString dateAndTime(Timestamp date);
// Builds the current locale's date formats for the whole process, so that a thread's first
// date above only copies them: meant for a pool soon after start. Any thread.
void prepareDateFormats();
}  // namespace ClipFormat

}  // namespace tovra
