/*
 * Compares, names and translates the sidebar's choices. Equality and the text look at the payload
 * that `which` marks as live, and `filters` turns that same payload into one field of a
 * ClipFilters, leaving the others at their defaults.
 */
#include "ui/library/LibrarySelection.h"

namespace tovra {

bool operator==(const LibrarySelection& a, const LibrarySelection& b) {
    if (a.which != b.which) return false;
    switch (a.which) {
    case LibrarySelection::Case::all:
    case LibrarySelection::Case::pinned: return true;
    case LibrarySelection::Case::kind: return a.kind == b.kind;
    case LibrarySelection::Case::app: return a.bundleID == b.bundleID;
    case LibrarySelection::Case::collection: return a.collectionID == b.collectionID;
    }
    // Reached when `which` holds a value outside the enumerators; such a selection equals nothing,
    // itself included.
    return false;
}

QString LibrarySelection::description() const {
    switch (which) {
    case Case::all: return QStringLiteral("all");
    case Case::pinned: return QStringLiteral("pinned");
    // The length goes along with the pointer, so the raw value needs no terminating zero.
    case Case::kind: return QStringLiteral("kind(%1)").arg(QString::fromLatin1(rawValue(kind).data(), static_cast<qsizetype>(rawValue(kind).size())));
    case Case::app: return QStringLiteral("app(%1)").arg(QString::fromStdString(bundleID));
    case Case::collection: return QStringLiteral("collection(%1)").arg(collectionID);
    }
    return {};
}

ClipFilters filters(const std::optional<LibrarySelection>& selection) {
    ClipFilters result;
    if (!selection) return result;
    switch (selection->which) {
    case LibrarySelection::Case::all: break;
    case LibrarySelection::Case::pinned: result.pinnedOnly = true; break;
    case LibrarySelection::Case::kind: result.kind = selection->kind; break;
    case LibrarySelection::Case::app: result.sourceBundleID = selection->bundleID; break;
    case LibrarySelection::Case::collection: result.collectionID = selection->collectionID; break;
    }
    return result;
}

}  // namespace tovra
