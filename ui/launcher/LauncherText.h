#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <string>
#include <vector>

#include "core/Clip.h"
#include "core/ClipTimeline.h"
#include "core/SmartCategory.h"
#include "transforms/Transform.h"

namespace tovra {

// What the launcher shows, as plain values: chips, hints, empty states, headers, row texts
// and palette rows. Pure; main thread or any.
namespace LauncherText {

inline const QString searchPlaceholder = QStringLiteral("Search your clipboard\u2026");
inline const QString clearTooltip = QStringLiteral("Clear");
inline const QString returnMark = QStringLiteral("\u23CE");

struct CategoryChip {
    QString title;
    QString icon;
    std::optional<SmartCategory> value;
    bool selected = false;
    bool operator==(const CategoryChip&) const = default;
};
// "All" and the nine categories in order, the chosen one selected.
std::vector<CategoryChip> categoryChips(std::optional<SmartCategory> chosen);
// The ten entries the arrows cycle through: all (none), then every category.
std::optional<SmartCategory> cycledCategory(std::optional<SmartCategory> current, int step);

struct Hint {
    QString key;
    QString label;
    bool operator==(const Hint&) const = default;
};
std::vector<Hint> hints(bool snippetMode);
// The entry count at the end of the hints bar; empty when there are no entries.
QString countText(int rowCount);

struct EmptyState {
    QString symbol;
    QString message;
    bool operator==(const EmptyState&) const = default;
};
EmptyState emptyState(bool snippetMode, bool queryEmpty);

// One header per label change (the first row always has one); absent where none.
std::vector<std::optional<QString>> sectionHeaders(const std::vector<Clip>& clips, Timestamp now,
                                                   const Calendar& calendar);

// The section headers of a list without formatting a label per row: a clip's label is fixed
// by its key (pinned, or its local calendar day), so where the headers go follows from the
// keys alone and a label is formatted only for a header that is drawn, once per day.
class SectionLabels {
public:
    explicit SectionLabels(Calendar calendar);
    // Whether each clip starts a section (the first one always does).
    std::vector<bool> breaks(const std::vector<Clip>& clips) const;
    // The header text of `clip` as of `now` (cached per key while the day of `now` holds).
    const QString& label(const Clip& clip, Timestamp now);

private:
    std::int64_t key(const Clip& clip) const;

    Calendar calendar_;
    QByteArray zoneID_;
    std::int64_t today_ = 0;
    std::unordered_map<std::int64_t, QString> labels_;
};

// "<application or kind label> · <time>", the time in the locale's short time format.
QString metaLine(const Clip& clip);

// The snippets whose keyword starts with, or whose title contains, the text after the
// leading ";" (case ignored); every snippet for ";" alone. The positions in `snippets` count
// and pick them without copying their bodies, which can be megabytes.
std::vector<std::size_t> matchingSnippetPositions(const std::vector<Snippet>& snippets, const QString& query);
std::vector<Snippet> matchingSnippets(const std::vector<Snippet>& snippets, const QString& query);

enum class PaletteCommand { paste, pastePlain, copy, quickLook, togglePin, transform, remove };
struct PaletteRow {
    QString title;
    QString icon;
    PaletteCommand command = PaletteCommand::paste;
    std::optional<Transform> transform;
    bool danger = false;
    // The launcher key that does the same, shown at the row's end ("Ctrl+Del"); empty for none.
    QString keyHint;
    bool operator==(const PaletteRow&) const = default;
};
// Paste, Paste as Plain Text, Copy, Quick Look, (Un)Favorite, the twelve transforms for
// text-like kinds, Delete. Quick Look, (Un)Favorite and Delete name their launcher keys.
std::vector<PaletteRow> paletteRows(const Clip& clip);
bool offersTransforms(ClipKind kind);

}  // namespace LauncherText
}  // namespace tovra
