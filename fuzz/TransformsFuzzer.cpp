// Any bytes as a clip's text through every transform: nothing fails, and every result is
// well-formed UTF-8 that can be written back to the clipboard.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "transforms/Transform.h"
#include "transforms/TransformEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tovra::TransformEngine engine;
    for (const tovra::Transform transform : tovra::Transforms::allCases) {
        if (const auto result = engine.apply(transform, text)) {
            TOVRA_FUZZ_CHECK(tovra::fuzz::wellFormedUtf8(*result));
        }
    }
    return 0;
}
