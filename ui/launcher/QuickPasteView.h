#pragma once
#include <QWidget>

#include <functional>

#include "ui/chrome/BackgroundDrag.h"
#include "ui/launcher/QuickPasteState.h"

class QKeyEvent;
class QLineEdit;
class QStackedWidget;
class QToolButton;

namespace tovra {

class AccessibilityPreferences;
class ActionPaletteOverlay;
class CategoryBar;
class ClipboardController;
struct ClipViewContext;
class LauncherThumbnails;
class LauncherEmptyState;
class LauncherCrossfade;
class FrostedSurface;
class HintsBar;
class LauncherListModel;
class LauncherListView;
class LockedView;
class WindowSystem;

// The launcher's content (620 × 510): search field, category bar, the painted list of
// clips or snippets (or its empty state, or the locked view while the vault is locked), the
// hints bar and the action palette overlay.
// It draws QuickPasteState and routes every key pressed inside it to the state's key table.
// Main thread only.
class QuickPasteView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int viewWidth = 620;
    static constexpr int viewHeight = 510;
    static constexpr int cornerRadius = 18;

    // `views` (the controller, preferences, thumbnails) must outlive the view.
    QuickPasteView(ClipViewContext& views, QuickPasteState::Hooks hooks, QWidget* parent = nullptr);
    ~QuickPasteView() override;


    // Runs the first search and loads the snippets (once per opening; also done when shown).
    void appear();
    // Starts the next opening afresh (see QuickPasteState::reset) and lets go of the rows'
    // pictures; called once the view is off screen.
    void reset();

    QuickPasteState& state() { return *state_; }
    QLineEdit& searchField() { return *search_; }
    QToolButton& clearButton() { return *clear_; }
    CategoryBar& categoryBar() { return *categories_; }
    LauncherListView& list() { return *list_; }
    LauncherListModel& listModel() { return *model_; }
    LauncherThumbnails& thumbnails() { return *thumbnails_; }
    LauncherEmptyState& emptyState() { return *empty_; }
    LockedView& lockedView() { return *locked_; }
    bool showsLockedState() const;
    HintsBar& hintsBar() { return *hints_; }
    ActionPaletteOverlay& palette() { return *palette_; }
    LauncherCrossfade& crossfade() { return *crossfade_; }
    bool showsList() const;
    // Whether the last key pressed inside the launcher was taken by its key table (else it
    // went on to the search field).
    bool lastKeyConsumed() const { return lastKeyConsumed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A press on the background (the bars, the space around the list) moves the launcher.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void syncList();
    void syncFocus();

    AccessibilityPreferences& preferences_;
    ClipboardController& controller_;
    QuickPasteState* state_;
    FrostedSurface* surface_;
    QLineEdit* search_;
    QToolButton* clear_;
    CategoryBar* categories_;
    QStackedWidget* stack_;
    LauncherListModel* model_;
    LauncherThumbnails* thumbnails_;
    LauncherListView* list_;
    LauncherEmptyState* empty_;
    LockedView* locked_;
    HintsBar* hints_;
    ActionPaletteOverlay* palette_;
    LauncherCrossfade* crossfade_;
    bool lastKeyConsumed_ = false;
    BackgroundDrag drag_;
};

}  // namespace tovra
