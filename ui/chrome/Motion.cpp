#include "ui/chrome/Motion.h"

#include <QPointF>
#include <QVariantAnimation>

#include <array>
#include <cmath>
#include <mutex>
#include <utility>
#include <numbers>

#include "platform/AccessibilityPreferences.h"

namespace tovra {

namespace {
constexpr double kSettleTolerance = 0.001;
}  // namespace

double Spring::position(double seconds) const {
    if (seconds <= 0) return 0;
    if (response <= 0) return 1;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = dampingFraction;
    if (zeta >= 1) {
        // Critically (or over-) damped: treat as critical, which never overshoots.
        return 1 - std::exp(-omega * seconds) * (1 + omega * seconds);
    }
    const double decay = zeta * omega;
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-decay * seconds) *
                   (std::cos(damped * seconds) + decay / damped * std::sin(damped * seconds));
}

std::chrono::milliseconds Spring::settlingDuration() const {
    if (response <= 0) return std::chrono::milliseconds{0};
    const double omega = 2 * std::numbers::pi / response;
    const double decay = std::min(dampingFraction, 1.0) * omega;
    if (decay <= 0) return std::chrono::milliseconds{static_cast<long>(std::ceil(response * 1000 * 4))};
    // A e^(-decay t) bounds the distance from the target, with A = 1 / sqrt(1 - zeta^2) for
    // an underdamped spring (the amplitude of its cosine and sine terms together).
    const double zeta = std::min(dampingFraction, 0.999);
    const double amplitude = 1 / std::sqrt(1 - zeta * zeta);
    const double seconds = std::log(amplitude / kSettleTolerance) / decay;
    return std::chrono::milliseconds{static_cast<long>(std::ceil(seconds * 1000))};
}

namespace {

// QEasingCurve takes a custom curve only as a plain function pointer (and its spline types
// corrupt memory in Qt 6.4), so each distinct spring gets one of a few slots, each slot a
// function of its own reading the spring stored there.
constexpr std::size_t kSlots = 16;

struct Slot {
    Spring spring;
    double seconds = 0;
};

std::array<Slot, kSlots>& curveSlots() {
    static std::array<Slot, kSlots> table;
    return table;
}
std::mutex& curveSlotsMutex() {
    static std::mutex mutex;
    return mutex;
}

template <std::size_t Index>
qreal slotCurve(qreal progress) {
    const Slot& slot = curveSlots()[Index];
    if (progress >= 1) return 1;
    return slot.spring.position(progress * slot.seconds);
}

template <std::size_t... I>
constexpr std::array<QEasingCurve::EasingFunction, kSlots> slotFunctions(std::index_sequence<I...>) {
    return {&slotCurve<I>...};
}

}  // namespace

QEasingCurve Spring::easingCurve() const {
    const double total = std::chrono::duration<double>(settlingDuration()).count();
    if (total <= 0) return QEasingCurve(QEasingCurve::Linear);
    static const auto functions = slotFunctions(std::make_index_sequence<kSlots>{});
    static std::size_t used = 0;
    const std::lock_guard lock(curveSlotsMutex());
    std::size_t index = 0;
    while (index < used && !(curveSlots()[index].spring.response == response &&
                             curveSlots()[index].spring.dampingFraction == dampingFraction)) {
        ++index;
    }
    if (index == used) {
        if (used == kSlots) return QEasingCurve(QEasingCurve::OutCubic);  // more springs than any surface uses
        curveSlots()[index] = Slot{*this, total};
        ++used;
    }
    QEasingCurve curve;
    curve.setCustomType(functions[index]);
    return curve;
}

std::chrono::milliseconds Spring::duration(bool reduceMotion) const {
    return reduceMotion ? std::chrono::milliseconds{0} : settlingDuration();
}

void Spring::apply(QVariantAnimation& animation, const AccessibilityPreferences& preferences) const {
    animation.setDuration(static_cast<int>(duration(preferences.reduceMotion()).count()));
    animation.setEasingCurve(easingCurve());
}

namespace Motion {

const Spring& snappy() {
    static const Spring spring{0.2, 0.9, 0};
    return spring;
}
const Spring& quick() {
    static const Spring spring{0.28, 0.82, 0};
    return spring;
}
const Spring& smooth() {
    static const Spring spring{0.38, 0.86, 0};
    return spring;
}

}  // namespace Motion
}  // namespace tovra
