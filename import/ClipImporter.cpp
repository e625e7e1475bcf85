#include "import/ClipImporter.h"

namespace tovra {

std::vector<ClipDraft> ClipImporter::importDrafts() const {
    const auto store = detectStore();
    if (!store) return {};
    return importDrafts(*store);
}

}  // namespace tovra
