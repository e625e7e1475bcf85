#include "platform/fake/FakeScreenshotTool.h"

#include <fstream>

namespace tovra {

void FakeScreenshotTool::setScript(Script script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

std::vector<std::filesystem::path> FakeScreenshotTool::captures() const {
    std::lock_guard lock(mutex_);
    return captures_;
}

bool FakeScreenshotTool::capture(const std::filesystem::path& output) {
    Script script;
    {
        std::lock_guard lock(mutex_);
        captures_.push_back(output);
        script = script_;
    }
    if (script.launchFails) return false;
    if (script.picture) {
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(script.picture->data()),
                  static_cast<std::streamsize>(script.picture->size()));
        if (!out) return false;
    }
    return script.exitStatus == 0;
}

}  // namespace tovra
