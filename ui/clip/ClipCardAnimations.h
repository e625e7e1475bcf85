#pragma once
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPersistentModelIndex>
#include <QTimer>

namespace tovra {

class AccessibilityPreferences;

// The moving parts of painted clip cards: the hover look (dimming, lift, shadow and the fading
// action bar, together on the snappy spring) and the favourite symbol's single bounce when a
// card's pinned state changes. Only cards that are hovered or still settling are tracked, so
// a view of thousands of cards keeps a handful of entries and one timer. Under Reduce Motion
// the hover look changes at once and nothing bounces. Main thread only.
class ClipCardAnimations final : public QObject {
    Q_OBJECT
public:
    // How a card is drawn this frame.
    struct Frame {
        qreal hover = 0;   // 0 at rest … 1 hovered
        qreal bounce = 0;  // the favourite symbol's extra scale: 0, up to the peak and back to 0
    };
    static constexpr qreal bouncePeak = 0.3;
    static constexpr int bounceMs = 320;

    explicit ClipCardAnimations(const AccessibilityPreferences& preferences, QObject* parent = nullptr);

    // The card of `clipID`, at `where` in its view, is painted with this hover and pinned state
    // now: starts what changed and answers how far it has got.
    Frame frame(qint64 clipID, const QModelIndex& where, bool hovering, bool pinned);
    // Cards with an entry (hovered or still moving).
    int trackedCards() const { return static_cast<int>(entries_.size()); }
    // Whether the card of `clipID` is hovered or still moving (not drawn at rest).
    bool tracks(qint64 clipID) const { return entries_.contains(clipID); }
    bool isAnimating() const { return tick_.isActive(); }

signals:
    // The card at `where` moved on: paint it again.
    void changed(const QPersistentModelIndex& where);

private:
    struct Entry {
        QPersistentModelIndex where;
        bool hovering = false;
        bool pinned = false;
        qreal from = 0;            // the hover value when the current motion began
        qint64 hoverStart = 0;     // ms on clock_
        qint64 bounceStart = -1;   // ms on clock_, -1 when not bouncing
    };
    qreal hoverValue(const Entry& entry, qint64 now) const;
    qreal bounceValue(const Entry& entry, qint64 now) const;
    bool settled(const Entry& entry, qint64 now) const;
    void step();

    const AccessibilityPreferences& preferences_;
    QHash<qint64, Entry> entries_;
    QElapsedTimer clock_;
    QTimer tick_;
};

}  // namespace tovra
