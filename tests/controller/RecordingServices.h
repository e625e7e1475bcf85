/*
 * Stands in for the toast and Quick Look services: calls are appended to public lists or counted,
 * and nothing is displayed. Tests read these members directly and may clear them between steps.
 */
#pragma once
// Recording doubles of the shared presentation services.
#include <QString>

#include <optional>
#include <vector>

#include "controller/QuickLookCenter.h"
#include "controller/ToastCenter.h"

namespace tovra::test {

struct ShownToast {
    QString message;
    QString systemImage;
    std::optional<QString> sourceBundleID;
    std::optional<QString> sourceAppName;
    // Memberwise, so a whole toast can be compared at once, absent source fields included.
    bool operator==(const ShownToast&) const = default;
};

class RecordingToastCenter final : public ToastCenter {
public:
    void show(const QString& message, const QString& systemImage, const std::optional<QString>& sourceBundleID,
              const std::optional<QString>& sourceAppName) override {
        shown.push_back({message, systemImage, sourceBundleID, sourceAppName});
    }
    std::vector<ShownToast> shown;
};

class RecordingQuickLookCenter final : public QuickLookCenter {
public:
    void show(const Clip& clip) override { shown.push_back(clip.id); }
    void hide() override { ++hides; }
    // Ids in call order; the clips themselves are not kept.
    std::vector<std::int64_t> shown;
    int hides = 0;
};

}  // namespace tovra::test
