#include <gtest/gtest.h>

#include <QMimeData>

#include <limits>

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

TEST(ClipRef, IdsOutsideSixtyFourBitsDoNotDecode) {
    for (const char* bad : {R"({"id":1e300})", R"({"id":9223372036854775808})", R"({"id":-1e19})",
                            R"({"id":-9223372036854775809})", R"({"id":1e19})"}) {
        EXPECT_FALSE(ClipRef::decode(bad).has_value()) << bad;
    }
    // Whole numbers written in other forms still name their row.
    EXPECT_EQ(ClipRef::decode(R"({"id":7.0})"), ClipRef{7});
    EXPECT_EQ(ClipRef::decode(R"({"id":1e3})"), ClipRef{1000});
    EXPECT_EQ(ClipRef::decode(R"({"id":-9223372036854775808})"), ClipRef{std::numeric_limits<qint64>::min()});
}

TEST(ClipRef, ExtremeRowIdsRoundTrip) {
    for (const qint64 id : {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min(), qint64{0}, qint64{-1}}) {
        EXPECT_EQ(ClipRef::decode(ClipRef{id}.encode()), ClipRef{id}) << id;
    }
}

TEST(ClipRef, TravelsAloneUnderItsMimeType) {
    const auto data = ClipRef{42}.toMimeData();
    EXPECT_EQ(data->formats(), QStringList{"application/x-tovra-clip"});
    EXPECT_EQ(data->data("application/x-tovra-clip"), QByteArray(R"({"id":42})"));
    EXPECT_EQ(ClipRef::fromMimeData(data.get()), ClipRef{42});

    // Drags from elsewhere offer no reference, whatever else they carry.
    QMimeData foreign;
    foreign.setText(R"({"id":42})");
    foreign.setData("application/json", R"({"id":42})");
    EXPECT_FALSE(ClipRef::fromMimeData(&foreign));
    EXPECT_FALSE(ClipRef::fromMimeData(nullptr));
    QMimeData broken;
    broken.setData("application/x-tovra-clip", R"({"id":"42"})");
    EXPECT_FALSE(ClipRef::fromMimeData(&broken));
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
