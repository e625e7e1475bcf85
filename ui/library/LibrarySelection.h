#pragma once
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

#include "core/ClipFilters.h"
#include "core/ClipKind.h"

namespace tovra {

// The sidebar entry that decides what the library lists.
struct LibrarySelection {
    enum class Case { all, pinned, kind, app, collection };

    Case which = Case::all;
    ClipKind kind = ClipKind::text;   // payload of `kind`
    std::string bundleID;             // payload of `app`
    std::int64_t collectionID = 0;    // payload of `collection`

    static LibrarySelection all() { return {}; }
    static LibrarySelection pinned() { return make(Case::pinned); }
    static LibrarySelection ofKind(ClipKind kind) {
        LibrarySelection value = make(Case::kind);
        value.kind = kind;
        return value;
    }
    static LibrarySelection app(std::string bundleID) {
        LibrarySelection value = make(Case::app);
        value.bundleID = std::move(bundleID);
        return value;
    }
    static LibrarySelection collection(std::int64_t id) {
        LibrarySelection value = make(Case::collection);
        value.collectionID = id;
        return value;
    }

    // Same case and equal payload; the unused payload fields never count.
    friend bool operator==(const LibrarySelection& a, const LibrarySelection& b);

    static LibrarySelection make(Case which) {
        LibrarySelection value;
        value.which = which;
        return value;
    }

    // A text that differs whenever the selection differs (the identity of the clip reload).
    QString description() const;
};

// The clip filter of a sidebar entry; no entry lists everything.
ClipFilters filters(const std::optional<LibrarySelection>& selection);

}  // namespace tovra
