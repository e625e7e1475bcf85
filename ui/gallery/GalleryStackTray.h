#pragma once
#include <QAbstractButton>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <unordered_map>
#include <vector>

#include "core/Clip.h"
#include "ui/chrome/ListChangeMotion.h"

class QAbstractScrollArea;
class QScrollArea;

namespace tovra {

class AccessibilityPreferences;
class AppIconCache;

// Texts and symbols of the paste stack's tray.
namespace GalleryStackText {
inline const QString symbol = QStringLiteral("square.stack.3d.up.fill");
inline const QString title = QStringLiteral("Stack");
inline const QString clear = QStringLiteral("Clear");
inline const QString pasteAll = QStringLiteral("Paste All");
inline const QString pasteAllSymbol = QStringLiteral("arrow.down.doc");
inline const QString removeSymbol = QStringLiteral("xmark");
}  // namespace GalleryStackText

// One clip of the stack: its source badge, its preview on one line (at most 120 wide) and a
// remove button, on a faint capsule.
class GalleryStackChip final : public QWidget {
    Q_OBJECT
public:
    GalleryStackChip(AppIconCache& icons, Clip clip, QWidget* parent = nullptr);
    const Clip& clip() const { return clip_; }
    QAbstractButton& removeButton() { return *remove_; }
    QSize sizeHint() const override;
    // Every chip is this high.
    static int rowHeight();

    // How opaque it is drawn (fading in or out), its remove button included.
    qreal opacity() const { return opacity_; }
    void setOpacity(qreal opacity);
    // A chip that left the stack (fading where it stood, or shown while the tray leaves) takes
    // no clicks; one that comes back takes them again.
    void setInert(bool inert);
    bool inert() const { return inert_; }

signals:
    void removeRequested(qint64 clipID);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppIconCache& icons_;
    Clip clip_;
    QString preview_;
    QAbstractButton* remove_;
    qreal opacity_ = 1;
    bool inert_ = false;
};

// The tray under the content while the stack holds clips: "Stack", the chips in stack order
// (scrolling sideways), "Clear" and "Paste All". Changes of the stack move on the snappy
// spring: a chip that joins fades in at its place (the row scrolls to show it), a chip that
// leaves fades where it stood and takes no clicks, and the chips after it glide over to close
// the gap; chips that stay keep their widgets. Under Reduce Motion all at once. The chips of
// the first clip and of the emptied stack do not move themselves: they come and go with the
// tray. Main thread only.
class GalleryStackTray final : public QWidget {
    Q_OBJECT
public:
    GalleryStackTray(AppIconCache& icons, const AccessibilityPreferences& accessibility, QWidget* parent = nullptr);

    // Follows the stack's ids (a clip's chip is kept while its id stays).
    void setStack(const std::vector<Clip>& stack);
    // The stack's chips, in stack order.
    const std::vector<GalleryStackChip*>& chips() const { return chips_; }
    // The chips that left and are still fading.
    std::vector<GalleryStackChip*> leavingChips() const;
    // Where the chip at `row` rests, in the chip row's coordinates.
    QRect chipPlace(int row) const;
    // Whether a change of the stack is still moving.
    bool changeRunning() const { return tick_.isActive(); }
    // The sideways-scrolling area the chips sit in, and the row inside it.
    QAbstractScrollArea& chipsArea();
    QWidget& chipsRow() { return *chipsRow_; }
    QAbstractButton& clearButton() { return *clear_; }
    QAbstractButton& pasteAllButton() { return *pasteAll_; }

signals:
    void removeRequested(qint64 clipID);
    void clearRequested();
    void pasteAllRequested();

private:
    ListChangeMotion::Layout layoutNow() const;
    int scroll() const;
    // Draws every chip where the motion has it now; settles once nothing moves.
    void place();
    void drop(GalleryStackChip* chip);

    AppIconCache& icons_;
    const AccessibilityPreferences& accessibility_;
    QScrollArea* chipsArea_;
    QWidget* chipsRow_;
    std::vector<GalleryStackChip*> chips_;
    std::vector<qint64> ids_;
    std::vector<double> offsets_;  // each chip's resting place in the row
    int rowWidth_ = 0;
    // Chips that left while the stack goes on (fading), and those of an emptied stack (kept as
    // they were while the tray leaves).
    std::unordered_map<qint64, GalleryStackChip*> leaving_;
    std::vector<GalleryStackChip*> frozen_;
    ListChangeMotion motion_;
    QElapsedTimer clock_;
    QTimer tick_;
    QAbstractButton* clear_;
    QAbstractButton* pasteAll_;
};

}  // namespace tovra
