/*
 * Turns clips, snippets and the chosen category into the texts, symbol names and rows that the
 * launcher draws. SectionLabels is the only part that keeps state between calls: it reduces a clip
 * to an integer key, places headers where neighbouring keys differ and caches the text per key
 * until the day changes. sectionHeaders runs both steps over a whole list. Snippet search yields
 * positions first, and matchingSnippets copies the snippets at those positions.
 */
#include "ui/launcher/LauncherText.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <limits>
#include <unordered_map>

#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/ViewText.h"

namespace tovra::LauncherText {

namespace {

// The order is written out here, while categoryChips takes its own from SmartCategories::allCases,
// so a change to the categories has to be made here as well, array size included.
const std::array<std::optional<SmartCategory>, 10>& cycle() {
    static const std::array<std::optional<SmartCategory>, 10> entries{
        std::nullopt,          SmartCategory::text,  SmartCategory::links,  SmartCategory::emails,
        SmartCategory::colors, SmartCategory::images, SmartCategory::videos, SmartCategory::code,
        SmartCategory::screenshots, SmartCategory::files};
    return entries;
}
}  // namespace

std::vector<CategoryChip> categoryChips(std::optional<SmartCategory> chosen) {
    std::vector<CategoryChip> chips;
    // An empty `chosen` equals none of the categories below, so "All" is then the one selected
    // chip.
    chips.push_back({QStringLiteral("All"), QStringLiteral("square.grid.2x2"), std::nullopt, !chosen.has_value()});
    for (SmartCategory category : SmartCategories::allCases)
        chips.push_back({viewText(title(category)), viewText(symbolName(category)), category, chosen == category});
    return chips;
}

std::optional<SmartCategory> cycledCategory(std::optional<SmartCategory> current, int step) {
    const auto& entries = cycle();
    const int count = static_cast<int>(entries.size());
    // A category that is not in the cycle counts as index 0, the "all" entry.
    int index = 0;
    for (int i = 0; i < count; ++i)
        if (entries[static_cast<std::size_t>(i)] == current) index = i;
    // C++ keeps the sign in %, hence the second round: one step back from "all" gives -1, then 9,
    // which is files; one step on from files gives 10, then 0.
    const int next = ((index + step) % count + count) % count;
    return entries[static_cast<std::size_t>(next)];
}

std::vector<Hint> hints(bool snippetMode) {
    std::vector<Hint> out{{QStringLiteral("\u2191\u2193"), QStringLiteral("Navigate")},
                          {returnMark, QStringLiteral("Paste")}};
    if (snippetMode) {
        out.push_back({QStringLiteral(";"), QStringLiteral("Snippets")});
    } else {
        out.push_back({QStringLiteral("Ctrl+1\u20139"), QStringLiteral("Quick paste")});
        out.push_back({QStringLiteral("Ctrl+P"), QStringLiteral("Pin")});
        out.push_back({QStringLiteral("Ctrl+K"), QStringLiteral("Actions")});
    }
    return out;
}

QString countText(int rowCount) { return rowCount > 0 ? QString::number(rowCount) : QString(); }

EmptyState emptyState(bool snippetMode, bool queryEmpty) {
    // Snippet mode is checked first, so its message shows whatever the query holds.
    if (snippetMode)
        return {QStringLiteral("text.badge.plus"), QStringLiteral("No snippets \u2014 add them in Settings \u25B8 Snippets")};
    if (queryEmpty)
        return {QStringLiteral("magnifyingglass"),
                QStringLiteral("Start typing to search \u2014 or \u201C;\u201D for snippets")};
    return {QStringLiteral("tray"), QStringLiteral("No matches")};
}

std::vector<std::optional<QString>> sectionHeaders(const std::vector<Clip>& clips, Timestamp now,
                                                   const Calendar& calendar) {
    SectionLabels labels(calendar);
    const std::vector<bool> breaks = labels.breaks(clips);
    std::vector<std::optional<QString>> out;
    out.reserve(clips.size());
    for (std::size_t i = 0; i < clips.size(); ++i) {
        // A key that comes back later in the list gets a header again: days A, B, A make three
        // headers, though the text for A is formatted once.
        if (breaks[i]) out.emplace_back(labels.label(clips[i], now));
        else out.emplace_back(std::nullopt);
    }
    return out;
}

namespace {
// Lies far outside the Julian days of valid dates, so pinned clips form a section of their own
// whatever day they were captured.
constexpr std::int64_t pinnedKey = std::numeric_limits<std::int64_t>::min();

// The calendar day of `at` as a Julian day number, so days compare as plain integers. An invalid
// zone falls back to the system's local time.
std::int64_t dayOf(Timestamp at, const QTimeZone& zone) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    const QDateTime local = zone.isValid() ? QDateTime::fromMSecsSinceEpoch(ms, zone) : QDateTime::fromMSecsSinceEpoch(ms);
    return local.date().toJulianDay();
}
}  // namespace

// zoneID_ reads the member calendar_, since the parameter has been moved from by then; this relies
// on calendar_ being declared before zoneID_.
SectionLabels::SectionLabels(Calendar calendar)
    : calendar_(std::move(calendar)), zoneID_(QByteArray::fromStdString(calendar_.timeZoneID)) {}

// Must give the same keys as the loop in breaks(), or the headers would not match the labels
// cached under these keys.
std::int64_t SectionLabels::key(const Clip& clip) const {
    if (clip.pinned) return pinnedKey;
    return dayOf(clip.capturedAt, QTimeZone(zoneID_));
}

std::vector<bool> SectionLabels::breaks(const std::vector<Clip>& clips) const {
    const QTimeZone zone(zoneID_);
    std::vector<bool> out(clips.size(), false);
    // Runs on every answer of the launcher's search: a time zone conversion per clip would
    // cost more than the rest of it, so each day's span is worked out once and the clips
    // that fall in it (the list is mostly newest first) take its day as it stands.
    std::int64_t spanDay = 0;
    std::int64_t spanStart = 0;
    std::int64_t spanEnd = 0;  // empty until the first day is worked out
    const auto day = [&](Timestamp at) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
        // The end is exclusive: midnight belongs to the next day. While both bounds are 0 no time
        // fits, which forces the conversion below.
        if (ms >= spanStart && ms < spanEnd) return spanDay;
        spanDay = dayOf(at, zone);
        const QDate date = QDate::fromJulianDay(spanDay);
        const QDateTime start = zone.isValid() ? date.startOfDay(zone) : date.startOfDay();
        // Taken from the next date rather than by adding 24 hours, because a day with a clock
        // change can last 23 or 25.
        const QDateTime end = zone.isValid() ? date.addDays(1).startOfDay(zone) : date.addDays(1).startOfDay();
        spanStart = start.toMSecsSinceEpoch();
        spanEnd = end.toMSecsSinceEpoch();
        // A span that does not hold the clip's own time (a zone's odd day) is not trusted.
        if (!start.isValid() || !end.isValid() || ms < spanStart || ms >= spanEnd) spanStart = spanEnd = 0;
        // The day came from dayOf, so it holds even if the span was just emptied; the next clip is
        // then simply converted itself.
        return spanDay;
    };
    std::int64_t previous = 0;
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const std::int64_t current = clips[i].pinned ? pinnedKey : day(clips[i].capturedAt);
        // The first clip starts a section whatever `previous` holds. Two pinned clips, two of one
        // day and one of the day before give true, false, true, false, true.
        out[i] = i == 0 || current != previous;
        previous = current;
    }
    return out;
}

// The returned reference survives later insertions into the map, but not the clear() below, so
// copy the text if it must outlast a call with another day's `now`.
const QString& SectionLabels::label(const Clip& clip, Timestamp now) {
    // "TODAY" and "YESTERDAY" move with the day of `now`.
    const std::int64_t today = dayOf(now, QTimeZone(zoneID_));
    if (today != today_) {
        labels_.clear();
        today_ = today;
    }
    const std::int64_t k = key(clip);
    auto it = labels_.find(k);
    if (it == labels_.end())
        it = labels_.emplace(k, QString::fromStdString(ClipTimeline::label(clip.pinned, clip.capturedAt, now, calendar_))).first;
    return it->second;
}

QString metaLine(const Clip& clip) {
    // The kind label stands in only when the name is absent; a name that is present but empty is
    // used as it is.
    const QString source = clip.sourceAppName ? QString::fromStdString(*clip.sourceAppName) : kindLabel(clip);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clip.capturedAt.time_since_epoch()).count();
    // The time is in the system's zone, as no calendar is passed in here.
    const QString time = QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms).time(), QLocale::ShortFormat);
    return source + QStringLiteral(" \u00B7 ") + time;
}

std::vector<std::size_t> matchingSnippetPositions(const std::vector<Snippet>& snippets, const QString& query) {
    // Drops the first character without checking that it is ";". Spaces are kept, so "; sig" looks
    // for " sig" and does not match the keyword "sig".
    const QString q = query.mid(1).toLower();
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < snippets.size(); ++i) {
        const Snippet& snippet = snippets[i];
        // With ";home", a snippet with keyword "addr" and title "Home address" matches through its
        // title alone.
        if (q.isEmpty() || QString::fromStdString(snippet.keyword).toLower().startsWith(q) ||
            QString::fromStdString(snippet.title).toLower().contains(q))
            out.push_back(i);
    }
    return out;
}

std::vector<Snippet> matchingSnippets(const std::vector<Snippet>& snippets, const QString& query) {
    std::vector<Snippet> out;
    for (const std::size_t i : matchingSnippetPositions(snippets, query)) out.push_back(snippets[i]);
    return out;
}

bool offersTransforms(ClipKind kind) {
    switch (kind) {
    case ClipKind::text:
    case ClipKind::richText:
    case ClipKind::link:
    case ClipKind::email:
    case ClipKind::code:
        return true;
    // A kind added later offers no transforms until it is listed above.
    default:
        return false;
    }
}

// The rows are built in display order. A kind without transforms gets six: the five below and
// Delete, which stays last and is the only one marked as dangerous.
std::vector<PaletteRow> paletteRows(const Clip& clip) {
    std::vector<PaletteRow> rows{
        {QStringLiteral("Paste"), QStringLiteral("doc.on.clipboard"), PaletteCommand::paste, std::nullopt, false, {}},
        {QStringLiteral("Paste as Plain Text"), QStringLiteral("textformat"), PaletteCommand::pastePlain, std::nullopt, false,
         {}},
        {QStringLiteral("Copy"), QStringLiteral("square.on.square"), PaletteCommand::copy, std::nullopt, false, {}},
        {QStringLiteral("Quick Look"), QStringLiteral("eye"), PaletteCommand::quickLook, std::nullopt, false,
         QStringLiteral("Ctrl+Y")},
        {clip.pinned ? QStringLiteral("Unfavorite") : QStringLiteral("Favorite"),
         clip.pinned ? QStringLiteral("star.slash") : QStringLiteral("star"), PaletteCommand::togglePin, std::nullopt, false,
         QStringLiteral("Ctrl+P")},
    };
    if (offersTransforms(clip.kind))
        for (Transform transform : Transforms::allCases)
            rows.push_back({QStringLiteral("Transform \u00B7 ") + viewText(title(transform)), QStringLiteral("wand.and.stars"),
                            PaletteCommand::transform, transform, false, {}});
    rows.push_back({QStringLiteral("Delete"), QStringLiteral("trash"), PaletteCommand::remove, std::nullopt, true,
                    QStringLiteral("Ctrl+Del")});
    return rows;
}

}  // namespace tovra::LauncherText
