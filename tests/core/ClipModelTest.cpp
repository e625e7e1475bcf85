/*
 * Checks the plain value types that describe a clip: its kind, its payload and representations, a
 * draft before storing, the stored clip, the filters and the source summary. Each test builds
 * values by hand and compares them, with no state shared between tests. The cases sit on the edges
 * that callers depend on: exact raw strings, the payload size threshold, and an optional that is
 * set but empty.
 */
#include <gtest/gtest.h>

#include "core/Clip.h"
#include "core/ClipDraft.h"
#include "core/ClipFilters.h"
#include "core/ClipKind.h"

namespace tovra {
namespace {

Bytes bytesOf(size_t n, uint8_t fill = 'a') { return Bytes(n, fill); }

TEST(ClipKind, RawValuesRoundTripInDeclarationOrder) {
    const char* expected[] = {"text", "richText", "link",  "email", "video",     "image",
                              "file", "code",     "color", "svg",   "screenshot"};
    // An assertion that stops the test, because the loop below indexes expected by the size of
    // allCases: a twelfth kind would read past the end of the eleven strings.
    ASSERT_EQ(ClipKinds::allCases.size(), 11u);
    for (size_t i = 0; i < ClipKinds::allCases.size(); ++i) {
        EXPECT_EQ(rawValue(ClipKinds::allCases[i]), expected[i]);
        EXPECT_EQ(clipKindFromRawValue(expected[i]), ClipKinds::allCases[i]);
    }
    EXPECT_EQ(ClipKinds::allCases.front(), ClipKind::text);
    EXPECT_EQ(ClipKinds::allCases[10], ClipKind::screenshot);
}

TEST(ClipKind, RawValueConstructorIsExact) {
    // Near misses in letter case, underscore, surrounding space and the empty string: nothing is
    // trimmed or folded before the lookup.
    for (const char* raw : {"Text", "rich_text", "", " text", "text ", "RICHTEXT", "screenShot"}) {
        EXPECT_FALSE(clipKindFromRawValue(raw).has_value()) << raw;
    }
    EXPECT_EQ(clipKindFromRawValue("richText"), ClipKind::richText);
    // The same unknown string gives an empty optional from clipKindFromRawValue, but an exception
    // from decodeClipKind.
    EXPECT_THROW(decodeClipKind("rich_text"), InvalidClipKind);
    EXPECT_EQ(decodeClipKind("svg"), ClipKind::svg);
}

TEST(Payload, ClassifiesByThreshold) {
    // The threshold itself is still inline; one byte more, 65,537, makes a blob.
    EXPECT_TRUE(Payload::classify(bytesOf(65'536)).isInline());
    EXPECT_TRUE(Payload::classify(bytesOf(65'537)).isBlob());
    EXPECT_TRUE(Payload::classify({}).isInline());
    EXPECT_EQ(inlinePayloadThreshold, 65'536);
}

TEST(Payload, EqualityNeedsSameCaseAndBytes) {
    EXPECT_EQ(Payload::makeInline(bytesOf(3)), Payload::makeInline(bytesOf(3)));
    // The factories take the case as told, whatever the size, so three bytes can be a blob here
    // and differ from the inline payload by case alone.
    EXPECT_NE(Payload::makeInline(bytesOf(3)), Payload::makeBlob(bytesOf(3)));
    EXPECT_NE(Payload::makeInline(bytesOf(3)), Payload::makeInline(bytesOf(4)));
    EXPECT_NE(Payload::makeInline(bytesOf(3, 'a')), Payload::makeInline(bytesOf(3, 'b')));
    EXPECT_EQ(Payload::makeBlob(bytesOf(5)).data(), bytesOf(5));
}

TEST(Representation, EqualityComparesEveryField) {
    // Each unequal line below changes one argument of this base, so a comparison that skipped that
    // field would fail on its own line.
    const Representation base("public.utf8-plain-text", Payload::makeInline(bytesOf(2)), 0);
    EXPECT_EQ(base, Representation("public.utf8-plain-text", Payload::makeInline(bytesOf(2)), 0));
    EXPECT_NE(base, Representation("public.utf8-plain-text", Payload::makeInline(bytesOf(2)), 1));
    EXPECT_NE(base, Representation("public.html", Payload::makeInline(bytesOf(2)), 0));
    EXPECT_NE(base, Representation("public.utf8-plain-text", Payload::makeBlob(bytesOf(2)), 0));
}

TEST(ClipDraft, ByteSizeSumsEveryPayload) {
    ClipDraft draft(ClipKind::image,
                    {Representation("public.utf8-plain-text", Payload::makeInline(bytesOf(10)), 0),
                     Representation("public.png", Payload::makeBlob(bytesOf(70'000)), 0)},
                    "com.example.app", "Example", Timestamp{}, false);
    // 10 inline bytes plus 70,000 blob bytes: both cases count towards the size, and clearing the
    // list afterwards brings the sum to 0.
    EXPECT_EQ(draft.byteSize(), 70'010);
    draft.representations.clear();
    EXPECT_EQ(draft.byteSize(), 0);
    draft.kind = ClipKind::text;
    draft.sourceAppName.reset();
    EXPECT_EQ(draft.kind, ClipKind::text);
}

Clip sampleClip() {
    return Clip{7, "0F0E5C2A-0000-4000-8000-000000000001", ClipKind::link, "org.mozilla.firefox", "Firefox",
                Timestamp{std::chrono::seconds(1'700'000'000)}, true, true, 3, 42, "https://example.com", std::nullopt};
}

TEST(Clip, WithPreviewReplacesOnlyThePreview) {
    const Clip original = sampleClip();
    const Clip changed = original.with("•••");
    EXPECT_EQ(original.preview, "https://example.com");
    EXPECT_EQ(changed.preview, "•••");
    EXPECT_NE(changed, original);
    // Putting the old preview back must give an equal clip, which covers every field the
    // comparison looks at without naming them.
    EXPECT_EQ(changed.with(original.preview), original);
    EXPECT_EQ(changed.id, original.id);
    EXPECT_EQ(changed.uuid, original.uuid);
}

TEST(ClipFilters, IsActiveWhenAnyFieldIsSet) {
    EXPECT_FALSE(ClipFilters::none.isActive());
    ClipFilters f;
    f.pinnedOnly = true;
    EXPECT_TRUE(f.isActive());
    f.pinnedOnly = false;
    EXPECT_FALSE(f.isActive());
    EXPECT_EQ(f, ClipFilters::none);

    ClipFilters byKind;
    byKind.kind = ClipKind::code;
    ClipFilters byCollection;
    byCollection.collectionID = 1;
    ClipFilters emptySource;
    // A set but empty string is still a filter: it makes the filters active and different from
    // none.
    emptySource.sourceBundleID = "";
    for (const auto& set : {byKind, byCollection, emptySource}) EXPECT_TRUE(set.isActive());
    EXPECT_NE(emptySource, ClipFilters::none);
}

TEST(ListValues, SourceSummaryWithoutNameIsValid) {
    const SourceSummary s{"com.example.app", std::nullopt, 4};
    EXPECT_FALSE(s.name.has_value());
    // The extra parentheses keep the macro from splitting the braced initializer at its commas.
    EXPECT_EQ(s, (SourceSummary{"com.example.app", std::nullopt, 4}));
    EXPECT_NE(s, (SourceSummary{"com.example.app", "Example", 4}));
}

}  // namespace
}  // namespace tovra
