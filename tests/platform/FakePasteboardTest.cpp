#include "platform/fake/FakePasteboard.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

TEST(FakePasteboardTest, OtherApplicationCopyReplacesContentAndMovesCount) {
    FakePasteboard pb;
    const auto before = pb.changeCount();
    pb.copyFromOtherApplication({FakePasteboard::textItem("a"),
                                 {{"public.png", Bytes{1, 2}}, {"public.tiff", Bytes{}}}});
    EXPECT_EQ(pb.changeCount(), before + 1);
    const auto items = pb.items();
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 2U);
    EXPECT_EQ((*items)[0], FakePasteboard::textItem("a"));
    EXPECT_EQ((*items)[1][1], (PasteboardEntry{"public.tiff", Bytes{}}));
    EXPECT_EQ(pb.changeCountReads(), 2);
    EXPECT_EQ(pb.itemReads(), 1);
}

TEST(FakePasteboardTest, WritesAreRecordedAndFaultsLeaveContentAlone) {
    FakePasteboard pb;
    pb.copyTextFromOtherApplication("old");
    const std::vector<PasteboardItem> mine{{{"public.html", Bytes{'<', 'b', '>'}}}};

    pb.setWriteFails(true);
    EXPECT_FALSE(pb.writeItems(mine));
    EXPECT_EQ(pb.content(), std::vector<PasteboardItem>{FakePasteboard::textItem("old")});
    EXPECT_EQ(pb.currentChangeCount(), 1);
    EXPECT_TRUE(pb.writes().empty());
    EXPECT_EQ(pb.failedWrites(), 1);

    pb.setWriteFails(false);
    EXPECT_TRUE(pb.writeItems(mine));
    EXPECT_EQ(pb.currentChangeCount(), 2);
    EXPECT_EQ(pb.content(), mine);
    ASSERT_EQ(pb.writes().size(), 1U);
    EXPECT_EQ(pb.writes()[0], mine);

    pb.setReadFails(true);
    EXPECT_FALSE(pb.items().has_value());
}

}  // namespace
}  // namespace tovra
