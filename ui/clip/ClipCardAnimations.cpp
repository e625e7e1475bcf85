/*
 * Works out how far each clip card's hover look and favourite bounce have got, from timestamps on
 * one clock rather than from steps added up. Painting drives it: frame() compares the hover and
 * pinned state it is given with the card's entry, restarts what changed and starts the timer while
 * something is unsettled. On a tick, step() emits changed() for the tracked cards, whose repaint
 * calls frame() again, and it stops the timer once nothing moves.
 */
#include "ui/clip/ClipCardAnimations.h"

#include <cmath>
#include <numbers>

#include "platform/AccessibilityPreferences.h"
#include "ui/chrome/Motion.h"

namespace tovra {

ClipCardAnimations::ClipCardAnimations(const AccessibilityPreferences& preferences, QObject* parent)
    : QObject(parent), preferences_(preferences) {
    clock_.start();
    tick_.setInterval(16);
    connect(&tick_, &QTimer::timeout, this, &ClipCardAnimations::step);
}

qreal ClipCardAnimations::hoverValue(const Entry& entry, qint64 now) const {
    const qreal target = entry.hovering ? 1 : 0;
    const auto duration = Motion::snappy().duration(preferences_.reduceMotion());
    if (duration.count() <= 0 || now - entry.hoverStart >= duration.count()) return target;
    const double progress = Motion::snappy().position(static_cast<double>(now - entry.hoverStart) / 1000.0);
    // Blends from where the motion began: with `from` at 0.4, target 0 and progress 0.5 this gives
    // 0.4 - 0.4 * 0.5 = 0.2.
    return entry.from + (target - entry.from) * progress;
}

qreal ClipCardAnimations::bounceValue(const Entry& entry, qint64 now) const {
    if (entry.bounceStart < 0 || now - entry.bounceStart >= bounceMs) return 0;
    // Half a sine wave: 160 of 320 ms gives t = 0.5 and the full 0.3, while both ends give 0.
    const double t = static_cast<double>(now - entry.bounceStart) / bounceMs;
    return bouncePeak * std::sin(std::numbers::pi * t);
}

bool ClipCardAnimations::settled(const Entry& entry, qint64 now) const {
    const auto duration = Motion::snappy().duration(preferences_.reduceMotion());
    const bool hoverDone = now - entry.hoverStart >= duration.count();
    const bool bounceDone = entry.bounceStart < 0 || now - entry.bounceStart >= bounceMs;
    return hoverDone && bounceDone;
}

ClipCardAnimations::Frame ClipCardAnimations::frame(qint64 clipID, const QModelIndex& where, bool hovering,
                                                    bool pinned) {
    const qint64 now = clock_.elapsed();
    auto it = entries_.find(clipID);
    if (it == entries_.end()) {
        // Cards at rest keep no entry: the common case costs one lookup.
        if (!hovering) return {};
        // `from` stays 0 and bounceStart -1, so a newly hovered card fades in from rest and its
        // pinned state is recorded without a bounce.
        Entry entry;
        entry.where = where;
        entry.hovering = true;
        entry.pinned = pinned;
        entry.hoverStart = now;
        it = entries_.insert(clipID, entry);
    } else {
        Entry& entry = *it;
        if (entry.where != where) entry.where = where;
        if (entry.hovering != hovering) {
            // Read before the two lines below overwrite what hoverValue() uses, so a motion
            // reversed halfway goes on from the value on screen.
            entry.from = hoverValue(entry, now);
            entry.hovering = hovering;
            entry.hoverStart = now;
        }
        if (entry.pinned != pinned) {
            entry.pinned = pinned;
            if (!preferences_.reduceMotion()) entry.bounceStart = now;
        }
    }
    const Entry& entry = *it;
    // Taken before the erase below, after which `entry` refers to nothing.
    const Frame frame{hoverValue(entry, now), bounceValue(entry, now)};
    if (!settled(entry, now)) {
        if (!tick_.isActive()) tick_.start();
    } else if (!entry.hovering) {
        entries_.erase(it);
    }
    return frame;
}

void ClipCardAnimations::step() {
    const qint64 now = clock_.elapsed();
    bool moving = false;
    // A receiver of changed() must not call frame() directly: an insert could rehash entries_
    // under this iterator.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (!it->where.isValid()) {  // its row is gone
            it = entries_.erase(it);
            continue;
        }
        // Each moving card is painted again; its paint reports the next frame.
        emit changed(it->where);
        if (settled(*it, now)) {
            it->bounceStart = -1;
            // A card that came to rest unhovered is forgotten.
            if (!it->hovering) {
                it = entries_.erase(it);
                continue;
            }
        } else {
            moving = true;
        }
        ++it;
    }
    if (!moving) tick_.stop();
}

}  // namespace tovra
