/*
 * Runs tables of transform cases for the tests, comparing what one shared engine returns for each
 * row with the expected text or refusal.
 */
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "transforms/TransformEngine.h"

namespace tovra::testing {

struct TransformCase {
    Transform transform;
    std::string input;
    std::optional<std::string> expected;  // absent: the transform cannot apply
};

inline void checkTransforms(const std::vector<TransformCase>& cases) {
    const TransformEngine engine;
    for (const auto& c : cases) {
        // EXPECT lets later rows run after a failure.
        EXPECT_EQ(engine.apply(c.transform, c.input), c.expected) << id(c.transform) << " of \"" << c.input << "\"";
    }
}

}  // namespace tovra::testing
