#pragma once
#include <QScrollArea>

#include <vector>

#include "core/GallerySelection.h"
#include "ui/gallery/GalleryPills.h"

class QHBoxLayout;
class QLineEdit;
class QVariantAnimation;

namespace tovra {

class AccessibilityPreferences;
class GalleryCircleButton;
class GalleryPillButton;

// The gallery's row of pills: Widgets, History, the categories with clips, the collections,
// then the new-collection button or its name field. Scrolls sideways without bars and fades
// out at both ends. The chosen pill's highlight slides from the pill chosen before (snappy,
// at once under Reduce Motion). Draws what it is given; every choice is reported by a signal.
class GalleryPillsRow final : public QScrollArea {
    Q_OBJECT
public:
    explicit GalleryPillsRow(const AccessibilityPreferences& preferences, QWidget* parent = nullptr);

    // Rebuilds the pills when they differ from those shown.
    void setPills(std::vector<GalleryPill> pills);
    // Shows the name field (with `name`) instead of the button, or the button.
    void setAdding(bool adding, const QString& name);

    const std::vector<GalleryPillButton*>& pillButtons() const { return buttons_; }
    GalleryCircleButton& newCollectionButton() { return *newButton_; }
    QLineEdit& nameField() { return *nameField_; }
    // Where the highlight is drawn now (row coordinates); empty when no pill is chosen.
    QRectF highlight() const;
    bool sliding() const;
    // Whether a pill's count is still rolling to its new number.
    bool countsRolling() const;

signals:
    void chosen(tovra::GallerySelection selection);
    void collectionDeleteRequested(qint64 collectionID);
    void clipsDropped(std::vector<qint64> clipIDs, qint64 collectionID);
    void newCollectionRequested();
    void nameEdited(const QString& name);
    void nameCommitted();

private:
    class Row;
    void placeHighlight();

    const AccessibilityPreferences& preferences_;
    Row* row_;
    QVariantAnimation* slide_;
    QHBoxLayout* layout_;
    std::vector<GalleryPill> pills_;
    std::vector<GalleryPillButton*> buttons_;
    GalleryCircleButton* newButton_;
    QLineEdit* nameField_;
};

}  // namespace tovra
