#pragma once
#include <QFuture>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controller/FollowingReads.h"
#include "core/Clip.h"
#include "core/SmartCategory.h"
#include "ui/chrome/FrostedSurface.h"
#include "ui/chrome/RepeatClickGuard.h"
#include "ui/popover/MenuPresenter.h"
#include "ui/popover/RowThumbnail.h"


namespace tovra {

class AccessibilityPreferences;
class CategoryPills;
class ClipListView;
class ClipboardController;
class Clock;
class LockedView;
class MenuFooter;
class MenuHeader;
class SearchField;
class Settings;
class WindowSystem;

// The controller's search, as the popover asks it: a text and an optional kind, answered on
// the main thread. A seam, so tests can hold answers back and release them out of order.
using ClipQuery = std::function<QFuture<std::vector<Clip>>(const std::string& text, std::optional<ClipKind> kind)>;

struct MenuViewServices {
    ClipboardController& controller;
    AccessibilityPreferences& preferences;
    WindowSystem& windowSystem;
    const Clock& clock;
    RowThumbnailFactory thumbnails = {};  // empty: the kind badge
    ClipQuery query = {};                 // empty: the controller's query
    // Where the footer reads the global shortcuts its help names (and follows their
    // changes); null: it names the default keys.
    Settings* settings = nullptr;
};

// What the shell supplies to the footer. Each may be empty.
struct PopoverActions {
    std::function<void()> onLibrary;     // open the library window
    std::function<void()> onShelf;       // toggle the notch gallery
    std::function<void()> onPinboard;    // toggle the floating shelf of favourites
    std::function<void()> openSettings;  // open the settings window (the popover stays)
    std::function<void()> dismiss;       // close the popover
    std::function<void()> quit;          // the program's one quit path
    // Called right before a row pastes: the target application comes forward, so the panel
    // gives up the keyboard (the paste keystroke must reach the target, not the panel).
    std::function<void()> willPaste;
};

// The content of the tray's popover: header, search field, category pills and the newest
// clips, or the locked view while the vault is locked, and the footer. It never touches the
// vault: everything comes from the controller, which it observes. Main thread only.
//
// Reloads: every change of the search key (text as typed, category) and every change of the
// controller's recent clips asks the controller's query again; only the newest reload's
// answer is applied (a token), so overlapping searches can never end on an older list.
class TovraMenuView : public FrostedSurface {
    Q_OBJECT
public:
    static constexpr int defaultWidth = 372;
    static constexpr int defaultInset = 14;

    TovraMenuView(MenuViewServices services, PopoverActions actions, int popoverWidth = defaultWidth,
                  int hInset = defaultInset, QWidget* parent = nullptr);
    ~TovraMenuView() override;

    // State, for the owner, tests and renders.
    const QString& searchText() const { return searchText_; }
    std::optional<SmartCategory> category() const { return category_; }
    const std::vector<Clip>& displayed() const { return displayed_; }
    QString searchKey() const { return MenuPresenter::searchKey(searchText_, category_); }
    const ReloadTokens& reloadTokens() const { return tokens_; }
    // Whether an answer is still awaited for the newest reload.
    bool isReloading() const { return awaiting_ == tokens_.latest() && awaiting_ != 0; }

    // Sets the search text as if typed (the field follows).
    void setSearchText(const QString& text);
    // Selects a category pill; none is "All". Choosing the selected one keeps it.
    void selectCategory(std::optional<SmartCategory> category);

    MenuHeader* header() const { return header_; }
    SearchField* searchField() const { return search_; }
    CategoryPills* pills() const { return pills_; }
    ClipListView* list() const { return list_; }
    LockedView* lockedView() const { return locked_; }
    MenuFooter* footer() const { return footer_; }
    // Whether the pills row is part of the popover now.
    bool showsPills() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void reload();
    void apply(std::uint64_t token, std::vector<Clip> clips);
    // Lists `answer` (the answer to the search typed) through the category chosen now.
    void displayAnswer(std::vector<Clip> answer);
    // Adds the clips just stored to the search's answer; false when it must be read again (an
    // answer still on its way may have been read before they were stored).
    bool addStored(const std::vector<Clip>& stored);
    // Lists `clips` (the displayed clips) and updates the count and the empty state.
    void display(std::vector<Clip> clips);
    // Lists the controller's newest clips while no search is typed, ahead of the answer.
    void displayPublishedNewest();
    void keyChanged();
    void refreshLockState();
    void refreshHeader();
    void refreshPills();
    void refreshFooter();
    void refreshEmptyState();
    void runFooter(MenuPresenter::FooterAction action);
    void runAction(const std::function<void()>& action) const;

    Settings* settings_;
    ClipboardController& controller_;
    AccessibilityPreferences& preferences_;
    const Clock& clock_;
    ClipQuery query_;
    PopoverActions actions_;
    RepeatClickGuard clickGuard_;  // the rows' actions: one per double click, on the row aimed at
    const int hInset_;

    QString searchText_;
    std::optional<SmartCategory> category_;
    std::vector<Clip> displayed_;
    // The last answer applied, before its category kept only its kinds (empty without a
    // category: the displayed clips are the answer), and the key of the search it answered.
    std::vector<Clip> answer_;
    QString answeredKey_;
    ReloadTokens tokens_;
    std::uint64_t awaiting_ = 0;
    // The reloads that follow the vault's changes.
    FollowingReads following_{this, [this] { reload(); }};
    QString lastKey_;
    bool onScreen_ = false;

    MenuHeader* header_ = nullptr;
    QWidget* unlockedSection_ = nullptr;
    SearchField* search_ = nullptr;
    QWidget* pillsHolder_ = nullptr;
    CategoryPills* pills_ = nullptr;
    ClipListView* list_ = nullptr;
    QWidget* lockedSection_ = nullptr;
    LockedView* locked_ = nullptr;
    MenuFooter* footer_ = nullptr;
};

}  // namespace tovra
