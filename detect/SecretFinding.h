#pragma once
#include <cstddef>

#include "detect/SecretKind.h"

namespace tovra {

// A half-open range of UTF-8 byte offsets into the scanned text.
struct TextRange {
    std::size_t start = 0;
    std::size_t end = 0;

    std::size_t length() const { return end - start; }
    bool operator==(const TextRange&) const = default;
};

// One secret found in a text: what, where and how sure. Immutable.
class SecretFinding {
public:
    SecretFinding(SecretKind kind, TextRange range, double confidence)
        : kind_(kind), range_(range), confidence_(confidence) {}

    SecretKind kind() const { return kind_; }
    TextRange range() const { return range_; }
    double confidence() const { return confidence_; }

    bool operator==(const SecretFinding&) const = default;

private:
    SecretKind kind_;
    TextRange range_;
    double confidence_;
};

}  // namespace tovra
