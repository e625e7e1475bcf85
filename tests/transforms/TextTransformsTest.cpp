/*
 * Checks the plain-text transforms, namely case mapping, trimming, slugs and hashing, with tables
 * run by checkTransforms. Many rows use non-ASCII text, written as escapes, so that composed
 * letters, combining marks and unusual spaces stay distinguishable in the source.
 */
#include <gtest/gtest.h>

#include "tests/transforms/TransformsTestSupport.h"

namespace tovra {
namespace {

using testing::checkTransforms;
using T = Transform;

TEST(TextTransforms, CaseMappingIsFullAndLocaleIndependent) {
    checkTransforms({
        {T::uppercase, "stra\u00dfe", "STRASSE"},
        {T::uppercase, "istanbul \u00e9t\u00e9", "ISTANBUL \u00c9T\u00c9"},
        {T::uppercase, "", ""},
        {T::lowercase, "\u0130STANBUL", "i\u0307stanbul"},
        {T::lowercase, "\u039f\u0394\u039f\u03a3 \u0391", "\u03bf\u03b4\u03bf\u03c2 \u03b1"},  // final sigma
        {T::lowercase, "MiXeD 123", "mixed 123"},
    });
}

// Only white space starts a new run, so the letters after a hyphen or an apostrophe are lowered.
// The first character of a run is the one raised, even if it has no case: "123abc" stays
// unchanged. The white space itself is copied as it was.
TEST(TextTransforms, CapitalizeWorksOnRunsBetweenWhiteSpace) {
    checkTransforms({
        {T::capitalize, "hello wORLD\tfoo\nbar", "Hello World\tFoo\nBar"},
        {T::capitalize, "  two  spaces ", "  Two  Spaces "},
        {T::capitalize, "hello-world o'neil", "Hello-world O'neil"},
        {T::capitalize, "\u00e9LAN e\u0301LAN", "\u00c9lan E\u0301lan"},
        {T::capitalize, "\u00dfa", "Ssa"},
        {T::capitalize, "123abc", "123abc"},
        {T::capitalize, "", ""},
    });
}

// Unicode spaces count as well: U+3000, U+00A0 and U+2028 are all removed. Text of nothing but
// white space gives an empty string, not a refusal.
TEST(TextTransforms, TrimRemovesWhiteSpaceAndLineBreaksAtBothEnds) {
    checkTransforms({
        {T::trim, "  \t hi there \n\r\n", "hi there"},
        {T::trim, "\u3000\u00a0x y\u2028", "x y"},
        {T::trim, " \n ", ""},
        {T::trim, "inner  space", "inner  space"},
    });
}

// Each run of other characters becomes one hyphen, and none is left at the ends, so "--a--b--"
// gives "a-b" and pure punctuation gives "". Combining marks stay with their letter without being
// composed.
TEST(TextTransforms, SlugifyKeepsLettersAndNumbersOfEveryScript) {
    checkTransforms({
        {T::slugify, "Hello, World! 2024", "hello-world-2024"},
        {T::slugify, "!!! ---  ???", ""},
        {T::slugify, "", ""},
        {T::slugify, "Cr\u00e8me Br\u00fbl\u00e9e", "cr\u00e8me-br\u00fbl\u00e9e"},
        {T::slugify, "Cre\u0300me", "cre\u0300me"},
        {T::slugify, "\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440", "\u043f\u0440\u0438\u0432\u0435\u0442-\u043c\u0438\u0440"},
        {T::slugify, "\u0663 apples", "\u0663-apples"},
        {T::slugify, "--a--b--", "a-b"},
        {T::slugify, "snake_case.file", "snake-case-file"},
        {T::slugify, "emoji \U0001F600 here", "emoji-here"},
    });
}

// The last row hashes the two bytes C3 A9, so a different encoding of the letter would show.
TEST(TextTransforms, Sha256IsLowerCaseHexOfTheUtf8Bytes) {
    checkTransforms({
        {T::sha256Hex, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {T::sha256Hex, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {T::sha256Hex, "\u00e9", "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c"},
    });
}

// The literal is split after \xff because a hex escape would otherwise take the b as another
// digit. The lone \xc3 does not swallow the space after it, which is still trimmed.
TEST(TextTransforms, IllFormedInputReadsAsReplacementCharacters) {
    checkTransforms({
        {T::uppercase, "a\xff" "b", "A\ufffd" "B"},
        {T::trim, " \xc3 ", "\ufffd"},
    });
}

}  // namespace
}  // namespace tovra
