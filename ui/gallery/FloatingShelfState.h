#pragma once
#include <QFuture>
#include <QObject>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/Clip.h"

namespace tovra {

class ClipboardController;

// Where the shelf's pinned clips come from: the controller in the program; tests put a seam
// here that holds answers to finish them out of order.
struct FloatingShelfLoads {
    std::function<QFuture<std::vector<Clip>>()> pinned;

    // The controller's pinned-only library query with an empty search.
    static FloatingShelfLoads from(ClipboardController& controller);
};

// What one opening of the pinned shelf shows: the pinned clips, reloaded whenever the
// controller's recent clips change but for copies (stored unpinned), emptied (and the shelf
// closed) when the vault locks.
// A load applies only while it is the newest one started, so an older, slower answer never
// replaces a newer list. Main thread only.
class FloatingShelfState final : public QObject {
    Q_OBJECT
public:
    FloatingShelfState(ClipboardController& controller, FloatingShelfLoads loads, std::function<void()> onClose,
                       QObject* parent = nullptr);

    // The shelf came on screen: the first load.
    void appear();
    const std::vector<Clip>& clips() const { return clips_; }
    // Loads started so far (each reload draws a new token).
    std::uint64_t loadsStarted() const { return token_; }
    // Whether the newest load has answered.
    bool loaded() const { return token_ > 0 && answered_ == token_; }

    // A tile was clicked. The shelf never takes the focus, so the user may have switched to
    // another application since it opened: the application in front now is remembered as the
    // target before the clip is pasted there. Nothing happens while the vault is locked.
    void pressTile(const Clip& clip);
    // The close button: hides the shelf.
    void pressClose();

signals:
    void clipsChanged();

private:
    void reload();
    void apply(std::vector<Clip> clips);

    ClipboardController& controller_;
    FloatingShelfLoads loads_;
    std::function<void()> onClose_;
    std::vector<Clip> clips_;
    std::uint64_t token_ = 0;
    std::uint64_t answered_ = 0;
};

}  // namespace tovra
