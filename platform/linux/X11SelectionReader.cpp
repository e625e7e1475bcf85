/*
 * Fetches the content of an X selection in one blocking call: a session opens its own connection
 * and a hidden window, asks the owner for TARGETS, turns the atoms into names and lets
 * MimeTypeMapping choose which targets to request through a callback. For each request the owner
 * writes into one property of that window, either whole or as a series of INCR chunks. Requests
 * share this window and property, so they must run one after another. The deadline and the cancel
 * flag bound the waits for the owner's events.
 */
#include "platform/linux/X11SelectionReader.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_set>

namespace tovra {
namespace {

using Clock = std::chrono::steady_clock;

// xcb hands out replies and events as malloc'd memory, so they must go through std::free, not
// delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

class Session {
public:
    // The deadline counts from here, so connecting already uses up part of it. Limits and flag are
    // kept by reference and must outlive the session.
    Session(const X11SelectionReader::Limits& limits, const std::atomic<bool>& cancelled)
        : limits_(limits), cancelled_(cancelled), deadline_(Clock::now() + limits.deadline) {}

    ~Session() {
        // Needed after a failed connect too, since xcb returns an object even for a connection in
        // error. Closing also destroys the window and its properties on the server.
        if (connection_) xcb_disconnect(connection_);
    }

    bool connect() {
        int screenNumber = 0;
        connection_ = xcb_connect(nullptr, &screenNumber);
        if (!connection_ || xcb_connection_has_error(connection_)) return false;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        // Steps to the screen the display setting names: for screen 1 the iterator moves once.
        // Running out of screens fails the connect.
        for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
        if (!it.rem) return false;
        screen_ = it.data;
        return createWindow();
    }

    // Each name costs a round trip only once per session. A failed lookup is cached too, as
    // XCB_ATOM_NONE, and not tried again.
    xcb_atom_t atom(const std::string& name) {
        if (auto it = atoms_.find(name); it != atoms_.end()) return it->second;
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data()),
            nullptr));
        const xcb_atom_t value = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        atoms_[name] = value;
        return value;
    }

    xcb_window_t owner(xcb_atom_t selection) {
        Reply<xcb_get_selection_owner_reply_t> reply(
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection), nullptr));
        return reply ? reply->owner : static_cast<xcb_window_t>(XCB_WINDOW_NONE);
    }

    std::vector<std::string> atomNames(const std::vector<xcb_atom_t>& atoms) {
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        // All requests go out before the first reply is awaited, so 200 atoms cost about one round
        // trip instead of 200. The names stay index for index with `atoms`; a failed lookup leaves
        // an empty one.
        for (xcb_atom_t a : atoms) cookies.push_back(xcb_get_atom_name(connection_, a));
        std::vector<std::string> names;
        for (size_t i = 0; i < cookies.size(); ++i) {
            Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(connection_, cookies[i], nullptr));
            std::string name;
            if (reply)
                name.assign(xcb_get_atom_name_name(reply.get()),
                            static_cast<size_t>(xcb_get_atom_name_name_length(reply.get())));
            names.push_back(name);
            // Lets atom() answer from the cache when this target is requested later.
            if (!name.empty()) atoms_[name] = atoms[i];
        }
        return names;
    }

    struct Transfer {
        bool ok = false;
        bool overLimit = false;  // refused for its size, unread
        Bytes data;
        xcb_atom_t type = XCB_ATOM_NONE;
        int format = 0;
    };

    // Asks the owner for one target and collects the answer within the limits. A patient
    // request waits for the owner's first answer until the read's deadline rather than one
    // reply's time-out: the owner may be converting the data on request.
    Transfer request(xcb_atom_t selection, xcb_atom_t target, std::size_t budget, bool patiently = false) {
        Transfer result;
        if (stopped()) return result;
        const xcb_atom_t property = atom("TOVRA_SELECTION");
        // Clears what an earlier request may have left, so an old value is not taken for the new
        // answer.
        xcb_delete_property(connection_, window_, property);
        xcb_convert_selection(connection_, window_, selection, target, property, XCB_CURRENT_TIME);
        // waitFor() only polls for events, which does not flush; without this the request could
        // stay in xcb's output buffer until the wait runs out.
        xcb_flush(connection_);

        const xcb_window_t window = window_;
        Reply<xcb_generic_event_t> event = waitFor(
            [&](xcb_generic_event_t* e) {
                if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
                auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(e);
                // Comparing the target skips a late answer to an earlier, timed-out request for
                // another one.
                return n->requestor == window && n->selection == selection && n->target == target;
            },
            patiently);
        if (!event) return result;
        // An owner refuses a target by naming no property. The result then has neither `ok` nor
        // `overLimit` set.
        if (reinterpret_cast<xcb_selection_notify_event_t*>(event.get())->property == XCB_ATOM_NONE) return result;

        // Learn type and size first, so an oversized answer is never pulled across.
        Reply<xcb_get_property_reply_t> probe(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
            nullptr));
        if (!probe || probe->type == XCB_ATOM_NONE) return result;
        if (probe->type == atom("INCR")) return incremental(property, budget);

        // The probe asked for zero bytes, so everything the property holds is still counted as
        // remaining.
        const std::size_t size = probe->bytes_after;
        if (size > budget) {
            xcb_delete_property(connection_, window_, property);
            xcb_flush(connection_);
            result.overLimit = true;
            return result;
        }
        // Lengths are in units of four bytes, rounded up: 5 bytes give (5 + 3) / 4 = 2 units. The
        // 1 deletes the property once it is read to its end.
        Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                             static_cast<std::uint32_t>((size + 3) / 4)),
            nullptr));
        if (!value) return result;
        append(result, value.get());
        // Checked again on the bytes received, because the property may have changed since the
        // probe: with a budget of 5, two units can bring 8 bytes.
        result.ok = result.data.size() <= budget;
        if (!result.ok) {
            result.data.clear();
            result.overLimit = true;
        }
        return result;
    }

    // Treats cancellation, a passed deadline and a lost connection alike; read() looks at the flag
    // itself where cancellation must be told apart.
    bool stopped() const {
        return cancelled_.load() || Clock::now() >= deadline_ || !connection_ ||
               xcb_connection_has_error(connection_);
    }

private:
    bool createWindow() {
        window_ = xcb_generate_id(connection_);
        // Must be selected before any transfer, as the arrival of each INCR chunk is known only
        // through a property event.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen_->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen_->root_visual, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        return xcb_connection_has_error(connection_) == 0;
    }

    // After an abandoned incremental transfer the owner may still write chunks to the old
    // window; a fresh window keeps them away from the next request.
    void replaceWindow() {
        xcb_destroy_window(connection_, window_);
        // Changes `window_`, so events still arriving for the old window no longer match the
        // filters.
        createWindow();
    }

    // Adds the bytes behind those already there, while type and format are taken from the latest
    // reply.
    static void append(Transfer& transfer, xcb_get_property_reply_t* reply) {
        const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply));
        const int length = xcb_get_property_value_length(reply);
        if (length > 0) transfer.data.insert(transfer.data.end(), data, data + length);
        transfer.type = reply->type;
        transfer.format = reply->format;
    }

    Transfer incremental(xcb_atom_t property, std::size_t budget) {
        Transfer result;
        // Deleting the INCR property tells the owner to start sending, hence the flush. Its value
        // is the announced size; one shorter than four bytes counts as 0, which reserves nothing.
        Reply<xcb_get_property_reply_t> head(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
            nullptr));
        xcb_flush(connection_);
        if (!head) return result;
        std::uint32_t announced = 0;
        if (xcb_get_property_value_length(head.get()) >= 4)
            std::memcpy(&announced, xcb_get_property_value(head.get()), 4);
        if (announced > budget) {
            // The owner was already told to start, so the refusal must also leave the window it
            // writes to.
            replaceWindow();
            result.overLimit = true;
            return result;
        }
        // The announced size is a lower bound; taking it at once spares a large copy the
        // repeated doubling (and the moment of holding both the old and the new buffer).
        result.data.reserve(announced);
        const xcb_window_t window = window_;
        // One chunk per round: wait for the property to be written, probe its size, then read and
        // delete it, which asks for the next. Each wait gets a new reply time-out, but none runs
        // past the deadline.
        while (!stopped()) {
            Reply<xcb_generic_event_t> event = waitFor([&](xcb_generic_event_t* e) {
                if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
                auto* n = reinterpret_cast<xcb_property_notify_event_t*>(e);
                // Our own deletions raise the same event with another state and must not count as
                // a chunk.
                return n->window == window && n->atom == property && n->state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!event) break;
            Reply<xcb_get_property_reply_t> probe(xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0),
                nullptr));
            if (!probe) break;
            const std::size_t size = probe->bytes_after;
            // The sum counts, not the chunk: with 900 bytes collected and a budget of 1000, a
            // chunk of 200 is left unread.
            if (result.data.size() + size > budget) {
                result.overLimit = true;
                break;
            }
            Reply<xcb_get_property_reply_t> chunk(xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 1, window_, property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                                 static_cast<std::uint32_t>((size + 3) / 4)),
                nullptr));
            xcb_flush(connection_);
            if (!chunk) break;
            if (xcb_get_property_value_length(chunk.get()) == 0) {
                result.ok = true;  // the closing zero-length chunk
                return result;
            }
            // An owner that announced too little: the buffer grows by doubling, but never past
            // the budget (a doubling past it would hold twice the budget for nothing).
            const std::size_t needed = result.data.size() + size;
            // With a capacity of 1000, 1100 needed and a budget of 1500, doubling gives 2000 and
            // the budget cuts it to 1500.
            if (needed > result.data.capacity())
                result.data.reserve(std::min(budget, std::max(needed, result.data.capacity() * 2)));
            append(result, chunk.get());
        }
        // Reached after a time-out, cancellation, a failed reply or too much data. Partial data is
        // dropped, and `overLimit` still marks the last case.
        replaceWindow();
        result.data.clear();
        return result;
    }

    // Returns the first event that matches and discards those before it, so nothing is kept for a
    // later wait. Null means time-out, cancellation or a lost connection.
    template <class Pred>
    Reply<xcb_generic_event_t> waitFor(Pred matches, bool patiently = false) {
        // An ordinary wait with a time-out of 1000 ms, begun 4500 ms into a 5000 ms read, gets
        // only the remaining 500 ms.
        const auto replyDeadline = patiently ? deadline_ : std::min(deadline_, Clock::now() + limits_.replyTimeout);
        while (true) {
            // Queued events come before the time check, so an answer already here is accepted even
            // when time is up.
            while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
                Reply<xcb_generic_event_t> event(raw);
                if (matches(event.get())) return event;
            }
            if (cancelled_.load() || xcb_connection_has_error(connection_)) return nullptr;
            const auto now = Clock::now();
            if (now >= replyDeadline) return nullptr;
            // Short slices so that cancellation is noticed quickly.
            const auto slice = std::min<Clock::duration>(replyDeadline - now, std::chrono::milliseconds(50));
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(slice).count()) + 1);
        }
    }

    const X11SelectionReader::Limits& limits_;
    const std::atomic<bool>& cancelled_;
    const Clock::time_point deadline_;
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    std::map<std::string, xcb_atom_t> atoms_;
};

}  // namespace

std::optional<std::vector<OfferedTarget>> X11SelectionReader::read(const std::string& selectionName,
                                                                   const Limits& limits,
                                                                   const std::atomic<bool>& cancelled,
                                                                   std::uint32_t* ownerOut) {
    // Set first, so a failure before the owner is known leaves 0.
    if (ownerOut) *ownerOut = 0;
    Session session(limits, cancelled);
    if (!session.connect()) return std::nullopt;
    const xcb_atom_t selection = session.atom(selectionName);
    if (selection == XCB_ATOM_NONE) return std::nullopt;
    const xcb_window_t owner = session.owner(selection);
    if (owner == XCB_WINDOW_NONE) return std::vector<OfferedTarget>{};
    if (ownerOut) *ownerOut = owner;

    // TARGETS: a list of 32-bit atoms. Anything else is a malformed answer, and so is a list
    // too long to learn whole: a marker must never hide behind the types we look at.
    const Session::Transfer targets = session.request(selection, session.atom("TARGETS"), 64 * 1024);
    // `ok` is also false for a list above 64 KiB, that is, more than 16384 atoms.
    if (!targets.ok || targets.format != 32 || targets.data.size() % 4 != 0) return std::nullopt;
    std::vector<xcb_atom_t> atoms;
    std::unordered_set<xcb_atom_t> seen;
    for (size_t i = 0; i + 4 <= targets.data.size(); i += 4) {
        xcb_atom_t a = 0;
        std::memcpy(&a, targets.data.data() + i, 4);
        // A repeated atom keeps only its first place, so no target is requested twice and the
        // owner's order stays.
        if (a != XCB_ATOM_NONE && seen.insert(a).second) atoms.push_back(a);
    }
    // Every name is learnt (a name costs no read of the owner); the data of only the first
    // maxTargets types may be read, and of the rest only the types the mapping knows (the
    // text, a file list, a marker) are kept.
    const std::vector<std::string> names = session.atomNames(atoms);
    // Failed lookups leave just empty names, so without this check an interrupted read would pass
    // for a shorter list.
    if (session.stopped()) return std::nullopt;

    std::vector<std::string> offered;
    for (const std::string& name : names) {
        if (name.empty()) continue;
        // The limit counts names kept so far. With a limit of 2 and four names of which only the
        // fourth is a known type, the first, second and fourth stay.
        if (offered.size() < limits.maxTargets || MimeTypeMapping::isKnownType(name)) offered.push_back(name);
    }
    std::vector<std::string> overLimit;
    std::vector<OfferedTarget> read = MimeTypeMapping::readTargets(
        offered, limits.maxBytes,
        [&](const std::string& name, std::size_t budget, bool patiently) -> std::optional<Bytes> {
            Session::Transfer transfer = session.request(selection, session.atom(name), budget, patiently);
            // Absent data alone cannot tell an oversized target from an unanswered one, so the
            // name is noted for markOverLimit().
            if (transfer.overLimit) overLimit.push_back(name);
            if (!transfer.ok) return std::nullopt;
            return std::move(transfer.data);
        },
        [&] { return session.stopped(); });
    // A deadline that passed during the transfers still gives what was collected; only
    // cancellation discards it.
    if (cancelled.load()) return std::nullopt;
    MimeTypeMapping::markOverLimit(read, overLimit);
    return read;
}

}  // namespace tovra
