#pragma once
#include <cstdio>

#include "controller/QuickLookCenter.h"
#include "controller/ToastCenter.h"

namespace tovra {

// Stand-ins for the console program until the real panels exist: each toast becomes one line
// on the given stream ("toast: <message>"), flushed at once.
class ConsoleToastCenter final : public ToastCenter {
public:
    explicit ConsoleToastCenter(std::FILE* stream) : stream_(stream) {}
    void show(const QString& message, const QString& systemImage, const std::optional<QString>& sourceBundleID,
              const std::optional<QString>& sourceAppName) override;

private:
    std::FILE* stream_;
};

// No preview panel is ever open in the console program.
class NoQuickLookCenter final : public QuickLookCenter {
public:
    void show(const Clip&) override {}
    void hide() override {}
};

}  // namespace tovra
