/*
 * Checks, with tables of literal addresses, which video links yield a thumbnail address and how a
 * URL is split into parts and put together again. Both areas are strict: a thumbnail is offered
 * only for known hosts and path forms, and a malformed URL gives no value instead of a partial
 * result.
 */
#include <gtest/gtest.h>

#include "core/UrlComponents.h"
#include "core/VideoLink.h"

namespace tovra {
namespace {

TEST(VideoLink, ThumbnailURL) {
    const std::string thumb = "https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg";
    // The accepted rows vary host, case and path form, and with two v items the first one wins.
    // The rejected rows mostly change one thing each: plain http, a port, a user, or an id of 10
    // or 12 characters where 11 are needed. The id with '$' has the right length but a character
    // that is not allowed.
    struct Case {
        const char* text;
        std::optional<std::string> expected;
    } cases[] = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ", thumb},
        {"https://youtube.com/watch?feature=x&v=dQw4w9WgXcQ&v=aaaaaaaaaaa", thumb},
        {"https://m.youtube.com/watch?v=dQw4w9WgXcQ", thumb},
        {"https://WWW.YouTube.com/watch?v=dQw4w9WgXcQ", thumb},
        {"https://youtu.be/dQw4w9WgXcQ?t=42", thumb},
        {"https://youtu.be//dQw4w9WgXcQ/", thumb},
        {"https://www.youtube.com/shorts/dQw4w9WgXcQ", thumb},
        {"https://www.youtube.com/embed/dQw4w9WgXcQ", thumb},
        {"https://www.youtube.com/live/dQw4w9WgXcQ/", thumb},
        {"http://www.youtube.com/watch?v=dQw4w9WgXcQ", std::nullopt},
        {"https://www.youtube.com:443/watch?v=dQw4w9WgXcQ", std::nullopt},
        {"https://user@www.youtube.com/watch?v=dQw4w9WgXcQ", std::nullopt},
        {"https://youtu.be/dQw4w9WgXcQ/extra", std::nullopt},
        {"https://www.youtube.com/watch?v=dQw4w9WgXc", std::nullopt},
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQQ", std::nullopt},
        {"https://www.youtube.com/watch/?v=dQw4w9WgXcQ", std::nullopt},
        {"https://www.youtube.com/watch", std::nullopt},
        {"https://www.youtube.com/watch?v", std::nullopt},
        {"https://www.youtube.com/watch?list=x", std::nullopt},
        {"https://www.youtube.com/videos/dQw4w9WgXcQ", std::nullopt},
        {"https://music.youtube.com/watch?v=dQw4w9WgXcQ", std::nullopt},
        {"https://youtu.be/dQw4w9WgX$Q", std::nullopt},
        {" https://youtu.be/dQw4w9WgXcQ", std::nullopt},
        {"https://youtu.be/dQw4w9 WgXcQ", std::nullopt},
        {"youtu.be/dQw4w9WgXcQ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(VideoLink::thumbnailURL(c.text), c.expected) << c.text;
}

TEST(UrlComponents, SplitsAndReassembles) {
    const auto url = UrlComponents::parse("https://u:p@Example.com:8080/a/b%20c?x=1&y&z=%41#frag");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->user, "u");
    EXPECT_EQ(url->password, "p");
    EXPECT_EQ(url->host, "Example.com");
    EXPECT_EQ(url->port, "8080");
    EXPECT_EQ(url->path, "/a/b%20c");
    EXPECT_EQ(url->fragment, "frag");
    const auto items = url->queryItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].name, "y");
    // An item without '=' has no value at all, which is distinct from an empty one.
    EXPECT_FALSE(items[1].value.has_value());
    // Query items are decoded, so %41 becomes A, while path keeps its %20 and string() must return
    // the original text unchanged.
    EXPECT_EQ(items[2].value, "A");
    EXPECT_EQ(url->string(), "https://u:p@Example.com:8080/a/b%20c?x=1&y&z=%41#frag");

    // In turn: a space in the host, an escape that is not hexadecimal, one cut short, a letter in
    // the port and an unclosed bracket.
    for (const char* bad : {"https://exa mple.com", "https://x/%zz", "https://x/%4", "https://x:80a/", "https://[::1/"}) {
        EXPECT_FALSE(UrlComponents::parse(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace tovra
