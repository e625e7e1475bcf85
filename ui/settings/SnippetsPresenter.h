#pragma once
#include <QString>

#include <optional>

namespace tovra {

// The Snippets tab's text rules.
namespace SnippetsPresenter {

// The commit button: the keyword trimmed of spaces and tabs is not empty and the body (not
// trimmed) is not empty.
bool commitEnabled(const QString& keyword, const QString& body);

struct Normalised {
    QString keyword;
    QString body;
};
// The texts a save stores: the keyword trimmed of spaces and tabs, then every ";" removed;
// the body trimmed of white space and line breaks. Absent when either comes out empty
// (nothing is stored and the editor keeps its fields).
std::optional<Normalised> normalise(const QString& keyword, const QString& body);

// A row's two lines: ";" + keyword on one line (a pasted keyword may hold a line break), then
// the title, or the body when the title is empty, cut to its first line.
QString keywordLine(const QString& keyword);
QString secondLine(const QString& title, const QString& body);
// More than a settings row is ever wide.
inline constexpr qsizetype maxSecondLineCharacters = 300;

inline constexpr const char* listHeader = "Your snippets";
// The list's empty state, naming the launcher's global shortcut as bound now (no key when it
// has none).
QString emptyText(const QString& launcherKeys);
inline constexpr const char* listFooter =
    "Expand with \u201c;keyword\u201d in the launcher. Placeholders: {date}, {time}, {clipboard}.";
inline constexpr const char* newHeader = "New snippet";
inline constexpr const char* editHeader = "Edit snippet";
inline constexpr const char* keywordPlaceholder = "keyword (e.g. sig)";
inline constexpr const char* titlePlaceholder = "Title (optional)";
inline constexpr const char* bodyPlaceholder = "Body";
inline constexpr const char* addTitle = "Add Snippet";
inline constexpr const char* saveTitle = "Save";
// Beside the commit button while the vault is locked.
inline constexpr const char* lockedNote = "Unlock your vault to save snippets.";

}  // namespace SnippetsPresenter
}  // namespace tovra
