#pragma once
#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "controller/ClipItemProvider.h"
#include "controller/ClipRef.h"
#include "core/Clip.h"

class QMimeData;
class QWidget;

namespace tovra {

class LibraryLoads;

namespace LibraryDrag {

// The drag data of several clips: one reference per line, nothing else (no payload is read).
std::unique_ptr<QMimeData> referencesData(const std::vector<Clip>& clips);
// The most content a drag offers other programs. Qt hands a drop its data in one X request,
// which the server caps (16 MiB with BIG-REQUESTS), and a larger one ends the program's
// connection to the display.
inline constexpr qsizetype largestOfferedContent = 8 * 1024 * 1024;

// The drag data of one clip: its reference (the JSON object) plus its primary representation
// under that representation's MIME type, so other programs can take it; content larger than
// largestOfferedContent travels as the reference only (it still drops onto our own lists).
std::unique_ptr<QMimeData> mimeData(const ClipItemProvider& provider);

// The MIME type other programs know a representation by; empty for none.
QString mimeTypeForIdentifier(const std::string& typeIdentifier);

// The references a drop carries, in order; nothing when it carries no clip data or any
// line of it is not a reference (a foreign or damaged payload is refused whole).
std::optional<std::vector<ClipRef>> references(const QMimeData* data);

}  // namespace LibraryDrag

// Starts the drags of the library's rows and cards without reading a payload on the main
// thread. Several clips travel as references at once. One clip also carries its content: its
// drag item is read on a pool when the drag is asked for, and the drag begins when it has
// arrived, provided the button is still held (the read takes a moment; the hand needs longer
// to reach another window). A newer drag, or a lock, drops the read of an older one. The
// pinned shelf's tiles start their drags through one too. Main thread only.
class LibraryDragSource final : public QObject {
    Q_OBJECT
public:
    using Run = std::function<void(std::unique_ptr<QMimeData>, QWidget& source)>;
    // Reads a clip's drag item on a pool (the controller's loadItemProvider).
    using LoadItem = std::function<QFuture<ClipItemProvider>(const Clip&)>;

    explicit LibraryDragSource(LibraryLoads& loads, QObject* parent = nullptr);
    explicit LibraryDragSource(LoadItem load, QObject* parent = nullptr);

    void drag(const std::vector<Clip>& clips, QWidget& source);
    // A drag was asked for and waits for its content.
    bool pending() const { return pending_; }
    // How a drag is run once its data is ready; by default QDrag::exec while the left button
    // is held. Tests put a recorder here.
    Run run;

private:
    LoadItem load_;
    quint64 token_ = 0;
    bool pending_ = false;
};

}  // namespace tovra
