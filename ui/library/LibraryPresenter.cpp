/*
 * Turns library data into the values the window shows: titles, empty states, sidebar rows,
 * captions, menus and toasts. The functions keep no state between calls and touch no widget; they
 * work from their arguments, with some colours taken from Theme. Menu entries and empty states
 * carry an Action value instead of a callback, so it is up to the caller to carry the action out.
 * Shared pieces are built in one place: sidebarRows takes its Types symbols from kindGlyph, and
 * rowMenu takes its collection submenu from collectionItems.
 */
#include "ui/library/LibraryPresenter.h"

#include <algorithm>

#include "ui/chrome/ClipFormat.h"
#include "ui/chrome/Theme.h"

namespace tovra::LibraryPresenter {

namespace {
// The message emptyState starts from. Pinned, screenshot and collection selections replace it; All
// Clips, apps and the other kinds keep it.
const QString everythingMessage = QStringLiteral("Anything you copy is captured here, encrypted on your computer.");
QString qs(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

QString selectionTitle(const std::optional<LibrarySelection>& selection, const std::vector<SourceSummary>& sources,
                       const std::vector<Collection>& collections) {
    // No selection is titled like the explicit All Clips entry.
    if (!selection) return QStringLiteral("All Clips");
    switch (selection->which) {
    case LibrarySelection::Case::all: return QStringLiteral("All Clips");
    case LibrarySelection::Case::pinned: return QStringLiteral("Pinned");
    case LibrarySelection::Case::kind: return label(selection->kind);
    case LibrarySelection::Case::app:
        for (const SourceSummary& source : sources) {
            if (source.bundleID != selection->bundleID) continue;
            return source.name ? qs(*source.name) : qs(source.bundleID);
        }
        // The selected app may not be among the sources passed in; its bundle ID then serves as
        // the title, as it does for a source without a name.
        return qs(selection->bundleID);
    case LibrarySelection::Case::collection:
        for (const Collection& collection : collections) {
            if (collection.id == selection->collectionID) return qs(collection.name);
        }
        // No listed collection has the selected id, so there is no name to show and a general word
        // stands in.
        return QStringLiteral("Collection");
    }
    // Reached only when `which` holds a value that none of the cases names.
    return {};
}

QString subtitle(std::size_t listed) {
    return QStringLiteral("%1 %2").arg(listed).arg(listed == 1 ? QStringLiteral("item") : QStringLiteral("items"));
}

EmptyState emptyState(const std::optional<LibrarySelection>& selection, const QString& search, bool maccyAvailable) {
    // The search is tested before the selection, so a search without hits inside an empty
    // collection reads "No Results", not "This collection is empty".
    if (!search.isEmpty()) {
        return {true, QStringLiteral("No Results for \u201C%1\u201D").arg(search),
                QStringLiteral("Check the spelling or try a new search."), EmptyState::Action::none, {}};
    }
    // The cases below overwrite only the parts that differ; whatever a case leaves alone keeps
    // these values.
    EmptyState state{false, QStringLiteral("Your library is empty"), everythingMessage, EmptyState::Action::none, {}};
    if (!selection) return state;
    switch (selection->which) {
    case LibrarySelection::Case::all:
        if (maccyAvailable) {
            state.action = EmptyState::Action::importFromMaccy;
            state.actionTitle = QStringLiteral("Import from Maccy");
        }
        break;
    case LibrarySelection::Case::pinned:
        state.title = QStringLiteral("No pinned clips");
        state.message = QStringLiteral("Favorite the things you reach for \u2014 they stay here and in the notch gallery.");
        break;
    case LibrarySelection::Case::kind:
        if (selection->kind == ClipKind::screenshot) {
            state.title = QStringLiteral("No screenshots yet");
            state.message = QStringLiteral("Capture a region and it\u2019s saved straight to your encrypted vault.");
            state.action = EmptyState::Action::captureScreenshot;
            state.actionTitle = QStringLiteral("Capture Screenshot");
        } else {
            state.title = QStringLiteral("No %1 yet").arg(label(selection->kind).toLower());
        }
        break;
    case LibrarySelection::Case::app: state.title = QStringLiteral("Nothing from this app yet"); break;
    case LibrarySelection::Case::collection:
        state.title = QStringLiteral("This collection is empty");
        state.message = QStringLiteral("Right-click any clip and choose Add to Collection to file it here.");
        break;
    }
    return state;
}

// A count of 1 has wording of its own because a single selected clip that is not listed gets the
// placeholder too.
InspectorPlaceholder inspectorPlaceholder(std::size_t selectedCount) {
    QString title;
    if (selectedCount == 0) {
        title = QStringLiteral("Choose a clip");
    } else if (selectedCount == 1) {
        title = QStringLiteral("1 clip selected");
    } else {
        title = QStringLiteral("%1 clips selected").arg(selectedCount);
    }
    return {title, QStringLiteral("Select a single clip to see its preview and source details."),
            QStringLiteral("square.on.square")};
}

bool showsBulkActions(LibraryViewMode mode, std::size_t bulkTargets) {
    return mode == LibraryViewMode::list && bulkTargets > 0;
}

std::optional<DeleteQuestion> deleteQuestion(std::size_t count, bool outOfView) {
    // One clip in view is deleted without asking, and with a count of 0 there is nothing to ask
    // about. So (1, false) gives no question, (1, true) asks "Delete the selected clip?" and (3,
    // false) asks "Delete 3 clips?".
    if (count == 0 || (count == 1 && !outOfView)) return std::nullopt;
    const QString title =
        count == 1 ? QStringLiteral("Delete the selected clip?") : QStringLiteral("Delete %1 clips?").arg(count);
    if (!outOfView) return DeleteQuestion{title, QStringLiteral("They are removed from your vault.")};
    return DeleteQuestion{title, count == 1 ? QStringLiteral("It is out of view. It is removed from your vault.")
                                            : QStringLiteral("Some are out of view. They are removed from your vault.")};
}

// Looks forward from the last removed clip, then backward. With before 1 2 3 4 5 and gone {2, 4},
// the search starts after clip 4: if `after` is 1 3 5 the answer is 5; if `after` is 1 3, clip 5
// fails the test and the backward pass gives 3.
std::optional<std::int64_t> neighbourAfterRemoval(const std::vector<Clip>& before, const std::vector<Clip>& after,
                                                  const std::set<std::int64_t>& gone) {
    std::optional<std::size_t> last;
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Later matches overwrite earlier ones, so this ends as the highest index of a removed
        // clip. It stays empty when `before` held none of them, and then no neighbour is chosen.
        if (gone.contains(before[i].id)) last = i;
    }
    if (!last) return std::nullopt;
    std::set<std::int64_t> listed;
    for (const Clip& clip : after) listed.insert(clip.id);
    // Both tests are needed: `after` may lack clips for reasons other than this removal, and it
    // may still list one that is in `gone`.
    const auto candidate = [&](std::size_t i) { return !gone.contains(before[i].id) && listed.contains(before[i].id); };
    for (std::size_t i = *last + 1; i < before.size(); ++i) {
        if (candidate(i)) return before[i].id;
    }
    // The decrement happens in the test, so the body sees *last - 1 down to 0 and the unsigned
    // index is never used after wrapping. With *last at 0 the body does not run.
    for (std::size_t i = *last; i-- > 0;) {
        if (candidate(i)) return before[i].id;
    }
    return std::nullopt;
}

namespace {
// Only a count of exactly 1 goes without the plural: "Pinned 1 clip", "Pinned 0 clips", "Filed 3
// clips".
QString countedClips(const char* verb, std::size_t n) {
    return QStringLiteral("%1 %2 clip%3").arg(QLatin1String(verb)).arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}
}  // namespace

QString pinnedToast(std::size_t applied) { return countedClips("Pinned", applied); }
QString filedToast(std::size_t applied) { return countedClips("Filed", applied); }

KindGlyph kindGlyph(ClipKind kind) {
    const QColor secondary = Theme::secondaryText();
    const QColor blue(10, 132, 255), teal(64, 200, 224), gray(142, 142, 147), purple(191, 90, 242), pink(255, 55, 95);
    // There is no default label, so a compiler that checks switches over enums can point out a
    // kind that was added elsewhere but not here. Such a value would fall through to the plain
    // text glyph at the end.
    switch (kind) {
    case ClipKind::text: return {QStringLiteral("textformat"), secondary};
    case ClipKind::richText: return {QStringLiteral("textformat.size"), secondary};
    case ClipKind::link: return {QStringLiteral("globe"), blue};
    case ClipKind::email: return {QStringLiteral("envelope"), secondary};
    case ClipKind::video: return {QStringLiteral("video"), secondary};
    case ClipKind::image: return {QStringLiteral("photo.fill"), teal};
    case ClipKind::file: return {QStringLiteral("doc.fill"), gray};
    case ClipKind::code: return {QStringLiteral("chevron.left.forwardslash.chevron.right"), purple};
    case ClipKind::color: return {QStringLiteral("paintpalette.fill"), pink};
    case ClipKind::svg: return {QStringLiteral("square.on.circle"), teal};
    case ClipKind::screenshot: return {QStringLiteral("camera.viewfinder"), teal};
    }
    return {QStringLiteral("textformat"), secondary};
}

QString glyph(ClipKind kind) { return kindGlyph(kind).symbol; }

// The "header|" prefix keeps a header apart from other rows whose key might be the same word.
// Selectable rows stay distinct only as long as description() differs between their selections.
QString SidebarRow::key() const {
    switch (type) {
    case Type::header: return QStringLiteral("header|") + title;
    case Type::newCollection: return QStringLiteral("new");
    default: return selection ? selection->description() : title;
    }
}

std::vector<SidebarRow> sidebarRows(const std::vector<SourceSummary>& sources, const std::vector<Collection>& collections) {
    using Type = SidebarRow::Type;
    // Rows are filled by position: type, title, symbol, selection, badge, tint, appName.
    // Reordering the fields of SidebarRow, or adding one in between, means changing every list
    // here.
    std::vector<SidebarRow> rows;
    const auto header = [&](const char* title) { rows.push_back({Type::header, QLatin1String(title), {}, {}, 0, {}, {}}); };
    header("Library");
    rows.push_back({Type::all, QStringLiteral("All Clips"), QStringLiteral("square.stack.3d.up.fill"),
                    LibrarySelection::all(), 0, {}, {}});
    rows.push_back({Type::pinned, QStringLiteral("Pinned"), QStringLiteral("star.fill"), LibrarySelection::pinned(), 0,
                    Theme::pinned(), {}});
    header("Types");
    // A row is made for every kind in allCases, whether or not clips of that kind exist; the badge
    // stays 0 and so is not drawn.
    for (ClipKind kind : ClipKinds::allCases) {
        const KindGlyph glyph = kindGlyph(kind);
        rows.push_back({Type::kind, label(kind), glyph.symbol, LibrarySelection::ofKind(kind), 0, glyph.colour, {}});
    }
    if (!sources.empty()) {
        header("Apps");
        for (const SourceSummary& source : sources) {
            // The title falls back to the bundle ID, but appName stays empty in that case, so a
            // reader of the row can tell a real name from the fallback.
            rows.push_back({Type::app, qs(source.name ? *source.name : source.bundleID), QStringLiteral("app.dashed"),
                            LibrarySelection::app(source.bundleID), source.count, {},
                            source.name ? std::optional<QString>(qs(*source.name)) : std::nullopt});
        }
    }
    // Unlike Apps, this header is there even without collections, because the New Collection row
    // below it always follows.
    header("Collections");
    for (const Collection& collection : collections) {
        rows.push_back({Type::collection, qs(collection.name), QStringLiteral("folder.fill"),
                        LibrarySelection::collection(collection.id), collection.count, {}, {}});
    }
    rows.push_back({Type::newCollection, QStringLiteral("New Collection"), {}, std::nullopt, 0, {}, {}});
    return rows;
}

DropTargetLook dropTargetLook(qreal level, bool reduceMotion) {
    // Accent and background use the clamped level, while the scale uses the raw one so that the
    // spring's overshoot shows in the symbol. Level 0.5 gives scale 1.06, accent 0.5 and
    // background 0.08; level 1.1 gives scale 1.132 but accent 1 and background 0.16.
    const qreal shown = std::clamp<qreal>(level, 0, 1);
    return {reduceMotion ? 1.0 : 1 + 0.12 * level, shown, 0.16 * shown};
}

QString rowCaption(const Clip& clip, Timestamp now) {
    const QString age = ClipFormat::relativeTime(clip.capturedAt, now);
    // The two-argument arg() fills both places in one pass, so an app name that itself contains
    // "%2" is not filled in a second time.
    if (clip.sourceAppName) return QStringLiteral("%1 \u00B7 %2").arg(qs(*clip.sourceAppName), age);
    return QStringLiteral("\u00B7 %1").arg(age);
}

// A kind not named here, email included, gets no transform submenu in rowMenu.
bool offersTransforms(ClipKind kind) {
    return kind == ClipKind::text || kind == ClipKind::richText || kind == ClipKind::link || kind == ClipKind::code;
}

std::vector<MenuEntry> collectionItems(const std::vector<Collection>& collections) {
    std::vector<MenuEntry> items;
    // This entry's collectionID is left absent, which is how an assign entry says "None".
    items.push_back(MenuEntry::make(MenuEntry::Type::button, QStringLiteral("None"), {}, MenuEntry::Action::assign));
    // Added only when collections follow, so that the menu does not end in a divider.
    if (!collections.empty()) items.push_back(MenuEntry::make(MenuEntry::Type::divider));
    for (const Collection& collection : collections) {
        MenuEntry item = MenuEntry::make(MenuEntry::Type::button, qs(collection.name), {}, MenuEntry::Action::assign);
        item.collectionID = collection.id;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<MenuEntry> rowMenu(const Clip& clip, const std::vector<Collection>& collections) {
    using Type = MenuEntry::Type;
    using Action = MenuEntry::Action;
    std::vector<MenuEntry> menu;
    menu.push_back(MenuEntry::make(Type::button, QStringLiteral("Paste"), QStringLiteral("doc.on.clipboard"), Action::paste));
    menu.push_back(MenuEntry::make(Type::button, QStringLiteral("Copy"), QStringLiteral("square.on.square"), Action::copy));
    // Both forms carry the same togglePin action; only wording and symbol follow the clip's
    // present state.
    if (clip.pinned) {
        menu.push_back(MenuEntry::make(Type::button, QStringLiteral("Unfavorite"), QStringLiteral("star.slash"), Action::togglePin));
    } else {
        menu.push_back(MenuEntry::make(Type::button, QStringLiteral("Favorite"), QStringLiteral("star"), Action::togglePin));
    }
    if (offersTransforms(clip.kind)) {
        MenuEntry transforms = MenuEntry::make(Type::submenu, QStringLiteral("Transform & Paste"));
        for (Transform transform : Transforms::allCases) {
            MenuEntry item = MenuEntry::make(Type::button, qs(std::string(title(transform))), {}, Action::transform);
            item.transform = transform;
            transforms.children.push_back(std::move(item));
        }
        // The submenu is moved into the menu, so its children have to be complete before this
        // point.
        menu.push_back(std::move(transforms));
    }
    MenuEntry assign = MenuEntry::make(Type::submenu, QStringLiteral("Add to Collection"));
    assign.children = collectionItems(collections);
    menu.push_back(std::move(assign));
    // Sets Delete, the one entry marked destructive, apart from the rest.
    menu.push_back(MenuEntry::make(Type::divider));
    MenuEntry remove = MenuEntry::make(Type::button, QStringLiteral("Delete"), QStringLiteral("trash"), Action::remove);
    remove.destructive = true;
    menu.push_back(std::move(remove));
    return menu;
}

}  // namespace tovra::LibraryPresenter
