/*
 * Checks the fake pasteboard's content, change count, recorded writes and injected faults, and how
 * it handles a copy that takes time. Copies by another application and our own writes both replace
 * the content and move the count, but only our own appear in writes().
 */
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
    // The fake keeps an entry with empty data as it is; dropping such entries is left to the code
    // that writes.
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
    // Still 1 from the first copy: a refused write moves no count and is recorded only in
    // failedWrites().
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

TEST(FakePasteboardTest, ASlowCopyKeepsTheOldContentAndHoldsReadersUntilItIsIn) {
    FakePasteboard pb;
    pb.copyTextFromOtherApplication("old");
    std::vector<std::optional<std::vector<PasteboardItem>>> heard;
    auto listen = [&] {
        pb.whenRead([&](PasteboardContent items) {
            // The items are copied, so that what was heard can be compared after the callback has
            // returned.
            heard.push_back(items ? std::optional(*items) : std::nullopt);
        });
    };

    listen();
    ASSERT_EQ(heard.size(), 1U) << "nothing being read: answered at once";
    EXPECT_EQ(heard[0], std::vector<PasteboardItem>{FakePasteboard::textItem("old")});

    // Until the slow copy finishes, content and count stay as they were and the new listener
    // waits. Finishing releases it with the new items and moves the count from 1 to 2.
    pb.copySlowlyFromOtherApplication({FakePasteboard::textItem("new")});
    listen();
    EXPECT_EQ(heard.size(), 1U);
    EXPECT_EQ(pb.currentChangeCount(), 1);
    EXPECT_EQ(pb.content(), std::vector<PasteboardItem>{FakePasteboard::textItem("old")});
    pb.finishSlowCopy();
    ASSERT_EQ(heard.size(), 2U);
    EXPECT_EQ(heard[1], std::vector<PasteboardItem>{FakePasteboard::textItem("new")});
    EXPECT_EQ(pb.currentChangeCount(), 2);

    // Our own write makes a copy still being read moot; a failing read is heard as absent.
    pb.copySlowlyFromOtherApplication({FakePasteboard::textItem("never read")});
    listen();
    // Set before the write, because the write is what answers the waiting listener, and that
    // answer has to be the failed read.
    pb.setReadFails(true);
    EXPECT_TRUE(pb.writeItems({FakePasteboard::textItem("mine")}));
    ASSERT_EQ(heard.size(), 3U);
    EXPECT_FALSE(heard[2].has_value());
    // Finishing the overtaken copy has no effect; otherwise "never read" would replace our own
    // content.
    pb.finishSlowCopy();
    EXPECT_EQ(pb.content(), std::vector<PasteboardItem>{FakePasteboard::textItem("mine")});
    // Counts all three listeners, including the first one, which was answered at once.
    EXPECT_EQ(pb.readWaits(), 3);
}

}  // namespace
}  // namespace tovra
