/*
 * Carries a payload together with its uti string and item index, all set in the constructor and
 * afterwards read through const accessors.
 */
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "core/Payload.h"

namespace tovra {

// One pasteboard type of one pasteboard item; immutable once built.
class Representation {
public:
    Representation(std::string uti, Payload payload, std::int64_t itemIndex)
        : uti_(std::move(uti)), payload_(std::move(payload)), itemIndex_(itemIndex) {}

    const std::string& uti() const { return uti_; }
    const Payload& payload() const { return payload_; }
    std::int64_t itemIndex() const { return itemIndex_; }

    // Compares all three fields, so equal payloads under different item indexes are unequal.
    friend bool operator==(const Representation&, const Representation&) = default;

private:
    std::string uti_;
    Payload payload_;
    std::int64_t itemIndex_;
};

}  // namespace tovra
