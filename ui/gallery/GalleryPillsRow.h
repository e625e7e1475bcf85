#pragma once
#include <QScrollArea>

#include <vector>

#include "core/GallerySelection.h"
#include "ui/gallery/GalleryPills.h"

class QHBoxLayout;
class QLineEdit;

namespace tovra {

class GalleryCircleButton;
class GalleryPillButton;

// The gallery's row of pills: Widgets, History, the categories with clips, the collections,
// then the new-collection button or its name field. Scrolls sideways without bars and fades
// out at both ends. Draws what it is given; every choice is reported by a signal.
class GalleryPillsRow final : public QScrollArea {
    Q_OBJECT
public:
    explicit GalleryPillsRow(QWidget* parent = nullptr);

    // Rebuilds the pills when they differ from those shown.
    void setPills(std::vector<GalleryPill> pills);
    // Shows the name field (with `name`) instead of the button, or the button.
    void setAdding(bool adding, const QString& name);

    const std::vector<GalleryPillButton*>& pillButtons() const { return buttons_; }
    GalleryCircleButton& newCollectionButton() { return *newButton_; }
    QLineEdit& nameField() { return *nameField_; }

signals:
    void chosen(tovra::GallerySelection selection);
    void collectionDeleteRequested(qint64 collectionID);
    void clipsDropped(std::vector<qint64> clipIDs, qint64 collectionID);
    void newCollectionRequested();
    void nameEdited(const QString& name);
    void nameCommitted();

private:
    QWidget* row_;
    QHBoxLayout* layout_;
    std::vector<GalleryPill> pills_;
    std::vector<GalleryPillButton*> buttons_;
    GalleryCircleButton* newButton_;
    QLineEdit* nameField_;
};

}  // namespace tovra
