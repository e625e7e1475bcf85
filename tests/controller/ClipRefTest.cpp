#include <gtest/gtest.h>

#include "controller/ClipRef.h"
#include "controller/WebsitePreviewCache.h"

namespace tovra {
namespace {

TEST(ClipRef, EncodesAsAnObjectWithTheId) {
    EXPECT_EQ(ClipRef{42}.encode(), QByteArray(R"({"id":42})"));
    EXPECT_EQ(ClipRef::decode(ClipRef{9'007'199'254'740'993}.encode()), ClipRef{9'007'199'254'740'993});
}

TEST(ClipRef, DecodesOnlyAnIntegerId) {
    EXPECT_EQ(ClipRef::decode(R"({"id": 7, "other": true})"), ClipRef{7});
    for (const char* bad : {"", "[]", "{}", R"({"id":"7"})", R"({"id":1.5})", R"({"ID":7})", "{\"id\":7", "null"}) {
        EXPECT_FALSE(ClipRef::decode(bad).has_value()) << bad;
    }
}

TEST(WebsitePreviewCache, ClearDropsEntriesAndLoadsInFlight) {
    WebsitePreviewCache cache;
    const QUuid before = cache.cacheGeneration();
    EXPECT_TRUE(cache.store("https://a.example", {"A", std::nullopt}, before));
    EXPECT_EQ(cache.lookup("https://a.example")->title, "A");
    cache.clear();
    EXPECT_NE(cache.cacheGeneration(), before);
    EXPECT_EQ(cache.size(), 0);
    EXPECT_FALSE(cache.store("https://b.example", {"B", std::nullopt}, before));  // began before the clear
    EXPECT_FALSE(cache.lookup("https://b.example").has_value());
}

}  // namespace
}  // namespace tovra
