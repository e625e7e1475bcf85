#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "core/Types.h"

namespace tovra {

// The largest payload kept inline; larger ones become encrypted files. The snapshot
// parser and the vault compare with the same number, so all three must agree.
inline constexpr std::int64_t inlinePayloadThreshold = 65'536;

namespace TovraInfo {
inline constexpr std::int64_t schemaVersion = 1;
}

// The bytes of one representation, marked as the producer classified them. The vault
// ignores the mark and decides inline row versus file by the byte count alone.
class Payload {
public:
    enum class Case { inlineBytes, blob };

    static Payload makeInline(Bytes bytes) { return Payload(Case::inlineBytes, std::move(bytes)); }
    static Payload makeBlob(Bytes bytes) { return Payload(Case::blob, std::move(bytes)); }
    // blob when the buffer holds more than inlinePayloadThreshold bytes, inline otherwise.
    static Payload classify(Bytes bytes);

    Case payloadCase() const { return case_; }
    bool isInline() const { return case_ == Case::inlineBytes; }
    bool isBlob() const { return case_ == Case::blob; }
    const Bytes& data() const { return bytes_; }

    friend bool operator==(const Payload&, const Payload&) = default;

private:
    Payload(Case c, Bytes bytes) : case_(c), bytes_(std::move(bytes)) {}
    Case case_;
    Bytes bytes_;
};

}  // namespace tovra
