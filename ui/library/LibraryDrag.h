#pragma once
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "controller/ClipItemProvider.h"
#include "controller/ClipRef.h"

class QMimeData;

namespace tovra::LibraryDrag {

// The drag data of one or more clips. One clip: its reference (the JSON object) plus its
// primary representation under that representation's MIME type, so other programs can take
// it. Several clips: one reference per line and no representation.
std::unique_ptr<QMimeData> mimeData(const std::vector<ClipItemProvider>& providers);

// The MIME type other programs know a representation by; empty for none.
QString mimeTypeForIdentifier(const std::string& typeIdentifier);

// The references a drop carries, in order; nothing when it carries no clip data or any
// line of it is not a reference (a foreign or damaged payload is refused whole).
std::optional<std::vector<ClipRef>> references(const QMimeData* data);

}  // namespace tovra::LibraryDrag
