#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "core/Clip.h"
#include "core/SmartCategory.h"
#include "ui/clip/ClipCard.h"
#include "ui/gallery/GalleryState.h"

class QKeyEvent;
class QLineEdit;
class QStackedWidget;
class QVariantAnimation;

namespace tovra {

class ClipboardController;
class FrostedSurface;
class GalleryCircleButton;
class GalleryEmptyState;
class GalleryEntryEffect;
class GalleryPillsRow;
class GalleryStackTray;
class GalleryStrip;
class GalleryTrayBox;
class LockedView;
class ToastCenter;
struct ClipViewContext;

// What the widgets dashboard is built with each time the "Widgets" pill is chosen (and again
// when the gallery's clips or collections reload while it is shown).
struct GalleryWidgetsInputs {
    ClipboardController& controller;
    std::vector<Clip> allClips;
    std::vector<Collection> collections;
    std::function<void(SmartCategory)> onSelectCategory;
    std::function<void()> onClose;
};
using GalleryWidgetsPageFactory = std::function<QWidget*(const GalleryWidgetsInputs& inputs, QWidget* parent)>;
// The program's widgets page: the dashboard (`WidgetsBento`) over `clipViews`, which outlives it.
GalleryWidgetsPageFactory widgetsBentoPage(ClipViewContext& clipViews);

// What a gallery view is built with; the references outlive every view.
struct GalleryServices {
    ClipboardController& controller;
    ToastCenter& toasts;
    ClipViewContext& clipViews;
    // The widgets dashboard; unset, the "Widgets" selection shows an empty frame.
    GalleryWidgetsPageFactory widgetsPage = {};
    // Whether synthetic paste keystrokes are allowed now ("Paste All" keeps the stack if not).
    std::function<bool()> pasteCheck = {};
    // Where clips and collections load from; the controller when unset (tests hold answers).
    std::optional<GalleryLoads> loads = std::nullopt;
};

// The gallery's content: a frosted card with the header (search, favourites, capture,
// close), the pills row, the content area (card strip, empty state or widgets dashboard) and,
// while the paste stack holds clips, its tray, by whose room the card is then taller (the
// owner follows heightChanged). A thin view over GalleryState; every key pressed inside goes
// through the state's key table. Main thread only.
class GalleryView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int searchMaxWidth = 360;

    // `size`: the card's size without the tray (the panel's, clamped on a short screen).
    GalleryView(GalleryServices services, QSize size, std::function<void()> onClose, QWidget* parent = nullptr);
    ~GalleryView() override;


    // The view came on screen: focus to the search field, first reload, entry animation.
    void appear();
    // The gallery is closing (its panel fades out, then goes): nothing more is read.
    void disappear();

    GalleryState& state() { return *state_; }
    QLineEdit& searchField() { return *search_; }
    QWidget& clearButton() { return *clear_; }
    GalleryCircleButton& favoritesButton() { return *favorites_; }
    GalleryCircleButton& captureButton() { return *capture_; }
    GalleryCircleButton& closeButton() { return *close_; }
    GalleryPillsRow& pillsRow() { return *pills_; }
    GalleryStrip& strip() { return *strip_; }
    GalleryEmptyState& emptyState() { return *empty_; }
    LockedView& lockedView() { return *locked_; }
    GalleryStackTray& stackTray() { return *tray_; }
    // The tray's box (its divider and the tray) and how far the tray has come in: 0 out of
    // sight, 1 in place.
    QWidget& trayBox();
    qreal trayProgress() const;
    // Whether a motion is still running: the card's or the cards' entry, a change of the strip,
    // the tray's slide, a change of the tray's chips, the pill highlight's slide, a pill count's roll.
    bool entryRunning() const;
    // How the card is drawn now: its entry pose, at rest once the entry ended (and from the
    // start under Reduce Motion).
    GalleryEntryPose entryPose() const;
    // The content area's page now: the strip, the empty state, the widgets slot or the
    // locked view.
    QWidget* currentContent() const;
    QWidget& widgetsSlot() { return *widgetsSlot_; }
    // The dashboard built for the widgets slot, when there is one.
    QWidget* widgetsPage() const { return widgetsPage_; }

signals:
    // The card grew by the tray's room or gave it back; the panel follows (or, on a screen
    // too short for it, sets a smaller fixed size).
    void heightChanged(int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildHeader();
    void sync();
    // `inserted`: the loaded clips changed only by it since the last sync (the strip follows it
    // row by row); null, the strip compares its clips with the list's.
    void syncContent(GalleryState::Content content, const ListedInsertion* inserted);
    void syncKeyHints();
    void syncFocus();
    void syncWidgetsPage(const ListedInsertion* inserted);
    void showTray(bool shown);
    void growForTray(bool grown);
    void endEntryEffect();
    ClipCardActions cardActions(const Clip& clip);

    GalleryServices services_;
    std::function<void()> onClose_;
    GalleryState* state_;
    // The cards and the stack's chips: one action per double click, on what was aimed at.
    RepeatClickGuard clickGuard_;
    FrostedSurface* surface_;
    QWidget* searchCapsule_;
    QLineEdit* search_;
    QWidget* clear_;
    GalleryCircleButton* favorites_;
    GalleryCircleButton* capture_;
    GalleryCircleButton* close_;
    GalleryPillsRow* pills_;
    QStackedWidget* content_;
    GalleryStrip* strip_;
    GalleryEmptyState* empty_;
    LockedView* locked_;
    QWidget* widgetsSlot_;
    QPointer<QWidget> widgetsPage_;
    std::vector<qint64> widgetsPageKey_;
    GalleryStackTray* tray_;
    GalleryTrayBox* trayBox_;
    QVariantAnimation* trayMotion_;
    bool trayShown_ = false;
    int baseHeight_ = 0;
    QVariantAnimation* entry_;
    QPointer<GalleryEntryEffect> entryEffect_;
    bool appeared_ = false;
    struct SyncedKey {
        quint64 revision;
        GallerySelection selection;
        bool favoritesOnly;
        bool locked;
        friend bool operator==(const SyncedKey&, const SyncedKey&) = default;
    };
    std::optional<SyncedKey> synced_;
};

}  // namespace tovra
