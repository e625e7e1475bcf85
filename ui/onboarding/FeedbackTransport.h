#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "ui/onboarding/FeedbackReport.h"

namespace tovra {

// The two exchanges with the feedback service, as the feedback sheet sees them.
// Main thread only. Completions are always delivered later from the event loop, never inside
// the call, and only while `context` exists.
class FeedbackTransport {
public:
    virtual ~FeedbackTransport() = default;

    // False when the build carries no feedback service: the sheet is not offered.
    virtual bool available() const = 0;
    // The service's https origin (for the attribution link).
    virtual QString base() const = 0;

    // The project lookup: whether to show the attribution link, or no result for every failure.
    // Destroying `context` cancels the lookup.
    virtual void lookupProject(QObject* context, std::function<void(std::optional<bool>)> done) = 0;
    // The report submission. It is not cancelled when `context` goes away; only the completion
    // is dropped then.
    virtual void submit(const FeedbackReport& report, QObject* context,
                        std::function<void(FeedbackOutcome)> done) = 0;
};

}  // namespace tovra
