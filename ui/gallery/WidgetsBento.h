#pragma once
#include <QScrollArea>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/Clip.h"
#include "core/SmartCategory.h"
#include "ui/chrome/RepeatClickGuard.h"
#include "ui/gallery/WidgetsBentoPresenter.h"

class QLabel;
class QListView;

namespace tovra {

struct ClipViewContext;
class CardPreviewStore;
class PaletteStrip;
class TypeTile;

// The widgets dashboard the gallery shows for its "Widgets" pill: a vertically scrolling
// column of "Favorite" (pinned clips as cards, or a hint), "Palette" (one painted swatch
// chip per colour clip of the gallery's list) and "By type" (one tile per active category). The
// gallery builds a new one each time it shows the widgets page, hands it its loaded clips and
// collections (and again after each of its reloads, which update the chips and tiles in
// place), and receives the category the user picks and the request to close. Sections fade
// in and rise into place one after another (none under Reduce Motion). Main thread only.
class WidgetsBento final : public QScrollArea {
    Q_OBJECT
public:
    // `inputs.favorites` empty: the controller's pinned-only query. `context` outlives this.
    WidgetsBento(ClipViewContext& context, WidgetsBentoPresenter::Inputs inputs, QWidget* parent = nullptr);
    ~WidgetsBento() override;

    // The gallery's list after a reload (its search applies to "Palette" and "By type" only).
    void setAllClips(const std::vector<Clip>& clips) { presenter_->setAllClips(clips); }
    void setAllClips(const std::deque<Clip>& clips) { presenter_->setAllClips(clips); }
    // Clips stored went into the gallery's list (`clips` now) as `change` tells.
    void insertClips(const std::deque<Clip>& clips, const ListedInsertion& change) {
        presenter_->insertClips(clips, change);
    }
    void setCollections(std::vector<Collection> collections) { presenter_->setCollections(std::move(collections)); }

    WidgetsBentoPresenter& presenter() { return *presenter_; }
    // The gallery is closing: nothing more is loaded.
    void disappear() { presenter_->disappear(); }

    // What is on screen, for tests and pictures.
    std::vector<BentoSection> shownSections() const;
    QString badgeText(BentoSection::Kind kind) const;
    bool showsHint() const;
    QString hintText() const;
    QListView& favoriteStrip() { return *favorites_; }
    PaletteStrip& palette() { return *palette_; }
    std::vector<TypeTile*> tiles() const;
    // Whether every section has finished its reveal.
    bool revealed() const;
    // Whether every picture, colour and icon shown has loaded (for pictures).
    bool settled() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Section;
    void build();
    void showPinned();
    void showList();
    static void retire(QWidget* widget);
    void refreshSections();
    void reveal();

    ClipViewContext& context_;
    std::unique_ptr<WidgetsBentoPresenter> presenter_;
    RepeatClickGuard clickGuard_;  // the favourites: they re-sort when one is toggled
    std::unique_ptr<CardPreviewStore> cards_;
    std::vector<std::unique_ptr<Section>> sections_;
    QWidget* favoriteBody_ = nullptr;
    QWidget* hintBox_ = nullptr;
    QLabel* hint_ = nullptr;
    QListView* favorites_ = nullptr;
    PaletteStrip* palette_ = nullptr;
    QWidget* typeGrid_ = nullptr;
    std::optional<std::uint64_t> paletteShown_;  // the presenter's palette revision on the chips
    bool revealStarted_ = false;
};

}  // namespace tovra
