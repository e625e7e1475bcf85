/*
 * Runs a subclass's detection, then hands the path found to its reader.
 */
#include "import/ClipImporter.h"

namespace tovra {

std::vector<ClipDraft> ClipImporter::importDrafts(const Stopped& stopped) const {
    const auto store = detectStore();
    if (!store) return {};
    return importDrafts(*store, stopped);
}

}  // namespace tovra
