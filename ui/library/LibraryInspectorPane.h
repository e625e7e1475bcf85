#pragma once
#include <QWidget>

#include <cstdint>

#include "core/Clip.h"

namespace tovra {

class ClipboardController;
class Settings;

// The pane beside the list for one clip: kind, source, age, size and its full text. Built
// per clip, so an answer loaded for one clip never shows for another.
class LibraryInspectorPane final : public QWidget {
    Q_OBJECT

public:
    LibraryInspectorPane(const Clip& clip, ClipboardController& controller, Settings& settings, QWidget* parent = nullptr);
    std::int64_t clipID() const { return clip_.id; }

private:
    Clip clip_;
};

}  // namespace tovra
