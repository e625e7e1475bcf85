#pragma once
#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "controller/SettingsValues.h"
#include "core/Clip.h"
#include "core/Types.h"
#include "transforms/Transform.h"
#include "ui/library/LibrarySelection.h"

namespace tovra::LibraryPresenter {

// The window's title for the sidebar entry.
QString selectionTitle(const std::optional<LibrarySelection>& selection, const std::vector<SourceSummary>& sources,
                       const std::vector<Collection>& collections);
// "1 item", "0 items", "12 items".
QString subtitle(std::size_t listed);

// What the detail pane shows when nothing is listed.
struct EmptyState {
    enum class Action { none, importFromMaccy, captureScreenshot };
    bool searchVariant = false;  // the "no results" form: no brand mark, no action
    QString title;
    QString message;
    Action action = Action::none;
    QString actionTitle;
    friend bool operator==(const EmptyState&, const EmptyState&) = default;
};
EmptyState emptyState(const std::optional<LibrarySelection>& selection, const QString& search, bool maccyAvailable);

// The inspector's placeholder when not exactly one listed clip is selected.
struct InspectorPlaceholder {
    QString title;
    QString message;
    QString symbol;
};
InspectorPlaceholder inspectorPlaceholder(std::size_t selectedCount);

// The bulk-action group shows only in list mode while clips the user chose are selected.
bool showsBulkActions(LibraryViewMode mode, std::size_t bulkTargets);
// What Delete asks before it deletes `count` selected clips: more than one, or any the list
// does not show (scrolled out of view), and it asks; none when it deletes at once.
struct DeleteQuestion {
    QString title;
    QString message;
    friend bool operator==(const DeleteQuestion&, const DeleteQuestion&) = default;
};
std::optional<DeleteQuestion> deleteQuestion(std::size_t count, bool outOfView);

// The clip that takes the selection when the selected clips `gone` left the list `before`:
// the first clip after the last of them that `after` still lists, else the nearest such clip
// before it; none when there is neither. Clips in `gone` are never chosen.
std::optional<std::int64_t> neighbourAfterRemoval(const std::vector<Clip>& before, const std::vector<Clip>& after,
                                                  const std::set<std::int64_t>& gone);

// Toasts of the sidebar drops.
QString pinnedToast(std::size_t applied);
QString filedToast(std::size_t applied);

// A Types row: its symbol and symbol colour.
struct KindGlyph {
    QString symbol;
    QColor colour;
};
QString glyph(ClipKind kind);
KindGlyph kindGlyph(ClipKind kind);

// One row of the sidebar: Library (All Clips, Pinned), Types, Apps (only with sources) and
// Collections ending with the New Collection row.
struct SidebarRow {
    enum class Type { header, all, pinned, kind, app, collection, newCollection };
    Type type = Type::header;
    QString title;
    QString symbol;
    std::optional<LibrarySelection> selection;  // none: a header or the New Collection row
    std::int64_t badge = 0;                     // 0 is not drawn
    QColor tint;                                // invalid: the primary colour
    std::optional<QString> appName;             // an Apps row's application name
    // What stays the same row from one reload to the next: headers by title, the New
    // Collection row by its type, every other row by its selection.
    QString key() const;
    friend bool operator==(const SidebarRow&, const SidebarRow&) = default;
};
std::vector<SidebarRow> sidebarRows(const std::vector<SourceSummary>& sources, const std::vector<Collection>& collections);

// How a drop row looks while a drag hovers over it, by how far its targeting has come (0 at
// rest, 1 targeted; a little over 1 while the spring overshoots): the symbol grows to 1.12
// about its centre (never under Reduce Motion), title and symbol take the accent colour and
// the accent background fades in.
struct DropTargetLook {
    qreal symbolScale = 1;
    qreal accent = 0;      // 0 the row's own colours … 1 the accent colour
    qreal background = 0;  // opacity of the accent background
    friend bool operator==(const DropTargetLook&, const DropTargetLook&) = default;
};
DropTargetLook dropTargetLook(qreal level, bool reduceMotion);

// The caption under a row's preview: "<app> · <age>", just "· <age>" without an app.
QString rowCaption(const Clip& clip, Timestamp now);

// One entry of a list row's context menu.
struct MenuEntry {
    enum class Type { button, submenu, divider };
    enum class Action { none, paste, copy, togglePin, transform, assign, remove };
    Type type = Type::button;
    QString title;
    QString symbol;
    Action action = Action::none;
    bool destructive = false;
    std::optional<Transform> transform;
    std::optional<std::int64_t> collectionID;  // for assign; absent = "None"
    std::vector<MenuEntry> children;

    static MenuEntry make(Type type, QString title = {}, QString symbol = {}, Action action = Action::none) {
        MenuEntry entry;
        entry.type = type;
        entry.title = std::move(title);
        entry.symbol = std::move(symbol);
        entry.action = action;
        return entry;
    }
};
std::vector<MenuEntry> rowMenu(const Clip& clip, const std::vector<Collection>& collections);
// The "Add to Collection" items shared by the row menu and the toolbar.
std::vector<MenuEntry> collectionItems(const std::vector<Collection>& collections);
bool offersTransforms(ClipKind kind);

}  // namespace tovra::LibraryPresenter
