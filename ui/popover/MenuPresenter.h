#pragma once
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/Clip.h"
#include "core/SmartCategory.h"

namespace tovra {

// What the menu-bar popover shows, derived from its state and the controller's fields.
// Pure functions; the widgets only draw what these answer.
namespace MenuPresenter {

// The identity of a reload: the search text exactly as typed, "|", and the category's
// identifier or "all". Every change of it starts a reload.
QString searchKey(const QString& searchText, std::optional<SmartCategory> category);

// The clips of a query answer the selected category keeps, in order; all without one.
std::vector<Clip> filtered(std::vector<Clip> clips, std::optional<SmartCategory> category);

// The empty list's text: the search (untrimmed) wins over the category.
QString emptyMessage(const QString& searchText, std::optional<SmartCategory> category);
// The empty list's symbol: a magnifying glass while something is typed, else the tray.
QString emptySymbol(const QString& searchText);

// "1 clip", "0 clips", "25 clips": the length of the list as searched and filtered.
QString clipCount(std::size_t count);

struct Pill {
    std::optional<SmartCategory> category;  // none: "All"
    QString id;                             // "all" or the category's identifier
    QString title;
    bool on = false;
    bool operator==(const Pill&) const = default;
};
// "All" and one pill per category present among the recent clips; empty (no pills row at
// all) when no recent clip falls into any category.
std::vector<Pill> pills(const std::vector<Clip>& recentClips, std::optional<SmartCategory> selected);

struct Header {
    bool showsStatus = false;   // status group and the two buttons, only while unlocked
    bool dotActive = false;
    QString statusText;         // "Capturing" / "Paused"
    QString pauseSymbol;        // "pause.fill" / "play.fill"
    QString pauseTooltip;       // "Pause capture" / "Resume capture"
    bool operator==(const Header&) const = default;
};
Header header(bool unlocked, bool capturing);

inline const QString cameraSymbol = QStringLiteral("camera");
inline const QString cameraTooltip = QStringLiteral("Capture a screenshot");
inline const QString searchPlaceholder = QStringLiteral("Search clips\u2026");

enum class FooterAction { gallery, library, pin, lock, settings, quit };

struct FooterItem {
    enum class Type { link, spacer, count, icon };
    Type type = Type::spacer;
    std::optional<FooterAction> action;
    QString symbol;
    QString tooltip;        // links: "<title> — <help>"; icons: the help text
    QString text;           // the count's text
    std::size_t count = 0;  // the count's number
    bool dismissesFirst = false;  // the popover closes before the action runs
    bool operator==(const FooterItem&) const = default;
};
// The keys the links' help names: the gallery's and the pinned shelf's global shortcuts as
// bound now ("Alt+Super+V"); empty where one has no binding.
struct FooterKeys {
    QString gallery;
    QString shelf;
};
// Left to right. Locked: the spacer, settings and quit only.
std::vector<FooterItem> footer(bool unlocked, std::size_t displayedCount, const FooterKeys& keys);

}  // namespace MenuPresenter

// Tokens of the popover's reloads. Searches may overlap (every keystroke starts one, and so
// does every change of the recent clips); only the newest answer may land, so typing "a"
// then "ab" never ends on the list of "a", nor on the empty answer of a cancelled query.
class ReloadTokens {
public:
    // A new reload; every earlier token stops being current.
    std::uint64_t begin() { return ++latest_; }
    bool isCurrent(std::uint64_t token) const { return token == latest_; }
    // No answer in flight may land any more (the popover went away).
    void invalidate() { ++latest_; }
    std::uint64_t latest() const { return latest_; }

private:
    std::uint64_t latest_ = 0;
};

}  // namespace tovra
