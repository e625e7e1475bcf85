#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Types.h"
#include "platform/Pasteboard.h"

namespace tovra {

// One target a clipboard owner offers, with its data when it was read. Absent data means the
// target was listed but not read (not chosen, refused, too large or too slow); `overLimit`
// tells the too large apart.
struct OfferedTarget {
    std::string name;
    std::optional<Bytes> data;
    bool overLimit = false;
};

// Translates between the desktop clipboard's MIME types (X11 targets) and the type
// identifiers the engines use. Stateless; every function may run on any thread.
class MimeTypeMapping {
public:
    static constexpr std::string_view concealedType = "org.nspasteboard.ConcealedType";
    static constexpr std::string_view passwordHintTarget = "x-kde-passwordManagerHint";

    // The targets worth reading from `offered` (names in the owner's order), most important
    // first: protocol targets are never read, and of the plain-text flavours only the best.
    // When the owner offers a picture in a format of the table (PNG, TIFF, JPEG, GIF), those
    // formats come in that order and its other conversions (BMP, ICO, XPM, ..., also under
    // names outside image/ such as application/ico and text/ico) are not read: a toolkit
    // offers one picture in a dozen formats. Without a format of the table, only the first
    // such conversion is read.
    static std::vector<std::string> targetsToRead(const std::vector<std::string>& offered);

    // Whether a target marks a copy that is not captured as a whole (a password manager's
    // hint, the transient, auto-generated and concealed markers, our own marker): seen
    // wherever an owner lists it.
    static bool isCaptureMarker(std::string_view mime);

    // Whether `mime` is one of the table's picture formats, of which one is enough.
    static bool isPictureFormat(std::string_view mime);

    // Whether `mime` is a type the mapping knows by name (text, a file list, the table's types,
    // a marker): of an owner's very long list of types these are kept, wherever they stand.
    static bool isKnownType(std::string_view mime);

    // Reads what an owner offers: the targets of targetsToRead, through `read`, which gets a
    // target, the bytes still allowed and whether the owner may take long to answer, and gives
    // the target's data, or nothing when it could not be read within them; at most `maxBytes`
    // for all of them together. Of the picture formats only the first that reads is read; an
    // owner may be converting its picture on request (a large one takes seconds to encode),
    // so a picture format is asked patiently. A file list is charged what its lines cost to
    // hold as items, and one that costs more than is left is kept out as over the limit.
    // `stopped`, asked before each read, ends the reading early. Returns the offered targets,
    // in the owner's order, with the data read.
    using ReadTarget =
        std::function<std::optional<Bytes>(const std::string& name, std::size_t budget, bool patiently)>;
    static std::vector<OfferedTarget> readTargets(const std::vector<std::string>& offered, std::size_t maxBytes,
                                                  const ReadTarget& read, const std::function<bool()>& stopped = {});
    // Marks the targets named in `names` (those a ReadTarget refused for their size) overLimit
    // too.
    static void markOverLimit(std::vector<OfferedTarget>& targets, const std::vector<std::string>& names);

    // The pasteboard items the offered targets amount to: everything on item 0, except that
    // each line of a uri-list is an item of its own (file lines as "public.file-url", others
    // as "public.url"). A target listed without data gives its type with empty bytes; a
    // uri-list without data (or without a line) gives "public.file-url" with empty bytes.
    // Takes `offered` by value: its data moves into the items (a copy may be tens of megabytes).
    static std::vector<PasteboardItem> itemsFromTargets(std::vector<OfferedTarget> offered);

    // The (MIME type, bytes) pairs that put `items` on the clipboard, in order. Plain text is
    // "text/plain" in UTF-8 (the clipboard adds the legacy X11 text targets itself). Where
    // two items carry the same type the first wins, except URLs, which all go into one
    // uri-list (and, for files, the file manager's copied-files list).
    static std::vector<std::pair<std::string, Bytes>> mimeDataForItems(const std::vector<PasteboardItem>& items);

    // The identifier of one MIME type as a table lookup (no uri-list or text handling):
    // absent for protocol targets and X11 atoms that name no type.
    static std::optional<std::string> utiForMime(std::string_view mime);
    // The MIME type one identifier is written as (uri and text types excluded).
    static std::string mimeForUti(std::string_view uti);
};

}  // namespace tovra
