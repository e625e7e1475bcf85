#pragma once
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

#include "core/Clip.h"

namespace tovra {

// Texts and choices of the Privacy tab.
namespace PrivacyPresenter {

struct ProofRow {
    QString symbol;
    QString title;
    QString detail;
};

// The four "Private by proof" rows for the loaded figures.
std::vector<ProofRow> proofRows(std::int64_t totalClips, std::int64_t secretsRedacted, std::int64_t excludedApps,
                                const QString& encryption);
QString secretsDetail(std::int64_t secretsRedacted, std::int64_t totalClips);
QString excludedDetail(std::int64_t excludedApps);
// The section's footer; `makerSite` is the build's maker address (empty: none).
QString proofFooter(const QString& makerSite);

struct Choice {
    const char* label;
    int value;
};
inline constexpr std::array<Choice, 5> retentionChoices{
    {{"Never", 0}, {"1 day", 1}, {"7 days", 7}, {"30 days", 30}, {"90 days", 90}}};
inline constexpr std::array<Choice, 4> screenshotChoices{
    {{"Follow default", 0}, {"1 hour", 1}, {"24 hours", 24}, {"72 hours", 72}}};
// The picker row showing a stored value; -1 when the value is none of the choices (the
// picker then shows nothing picked and the value stays until the user picks one).
template <std::size_t N>
int choiceIndex(const std::array<Choice, N>& choices, std::int64_t value) {
    for (std::size_t i = 0; i < N; ++i) {
        if (choices[i].value == value) return int(i);
    }
    return -1;
}

inline constexpr const char* refuseToggle = "Don\u2019t store detected secrets";
inline constexpr const char* refuseCaption =
    "API keys, tokens, private keys, and valid credit-card numbers are detected on-device. Previews are always "
    "redacted; enable this to refuse storing high-confidence secrets entirely.";
inline constexpr const char* clearOnQuitToggle = "Clear clipboard history when quitting";
inline constexpr const char* clearOnQuitCaption =
    "Deletes all history, including pinned clips, on normal quit. Snippets and collection names remain. Forced "
    "termination cannot run cleanup.";
inline constexpr const char* richPreviewsToggle = "Load rich link previews automatically";
QString richPreviewsCaption();
inline constexpr const char* websiteIconsToggle = "Load website icons";
inline constexpr const char* websiteIconsCaption =
    "Off by default. Fetches /favicon.ico from a link\u2019s HTTPS host, revealing that host and your IP to the "
    "website. Paths, queries and clipboard text are never sent.";
// Linux has no bundles: applications are named by the ID the desktop gives them, the one the
// library and the inspector show.
inline constexpr const char* excludesHeader = "Excluded apps (app IDs)";
inline constexpr const char* emptyExcludes =
    "Nothing excluded. Add apps you never want captured (password managers, banking apps\u2026).";
// Applications are named by their ID as the library's Apps rows and a clip's Source show it;
// letter case plays no part in matching.
inline constexpr const char* excludePlaceholder = "App ID, e.g. org.gnome.TextEditor or firefox";
inline constexpr const char* excludeCaption =
    "Letter case doesn\u2019t matter. Rest the pointer on an app in the library\u2019s Apps list or on a clip\u2019s "
    "Source to see its ID.";
// An application the field offers while the user types: its ID, shown with its name.
struct ExcludeCompletion {
    QString id;
    QString label;
    bool operator==(const ExcludeCompletion&) const = default;
};
// The applications the vault holds clips from, in the vault's order, without those already
// excluded (in any letter case) and without repeats.
std::vector<ExcludeCompletion> excludeCompletions(const std::vector<SourceSummary>& sources, const QStringList& excluded);
// "Add" is enabled while the text, trimmed of spaces and tabs, is not empty.
bool addEnabled(const QString& text);
// Where the other manager's store is looked for, as the note names it.
QString noMaccyNote();

}  // namespace PrivacyPresenter
}  // namespace tovra
