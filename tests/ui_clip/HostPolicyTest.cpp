#include <gtest/gtest.h>

#include "ui/clip/HostPolicy.h"

namespace tovra {
namespace {

struct Refused {
    const char* link;
    bool forIcons;  // also refused as a website-icon link (user info only matters for previews)
};

TEST(HostPolicyTest, RefusesWhatIsNotAnOrdinaryHttpsHost) {
    const Refused cases[] = {
        {"http://example.com/page", true},
        {"https://intranet/page", true},
        {"https://printer.local/", true},
        {"https://printer.LOCAL./", true},
        {"https://x.localhost/", true},
        {"https://x.localhost./", true},
        {"https://127.0.0.1/", true},
        {"https://127.0.0.1./", true},
        {"https://10.1.2.3:8443/x", true},
        {"https://[::1]/", true},
        {"https://[::ffff:127.0.0.1]/", true},
        {"https://[fe80::1]/", true},
        {"https://0x7f.1/", true},           // resolvers read inet_aton forms as addresses
        {"https://127.1/", true},
        {"https://a.0x7f000001/", true},
        {"https://2130706433/", true},
        {"https://user:secret@example.com/", false},
        {"https://user@example.com/", false},
        {"not a link", true},
        {"", true},
    };
    for (const Refused& c : cases) {
        EXPECT_FALSE(HostPolicy::previewUrl(QString::fromUtf8(c.link)).has_value()) << c.link;
        if (c.forIcons) {
            EXPECT_FALSE(HostPolicy::faviconUrl(QString::fromUtf8(c.link)).has_value()) << c.link;
        }
    }
}

TEST(HostPolicyTest, IconAddressIsTheHostsFaviconWhateverPortPathAndQuery) {
    const char* links[] = {"https://Example.com", "https://example.com:8443/a/b?c=d#e", "https://example.com./x?y",
                           "https://example.cafe/", "https://0x7f.example.com/"};
    for (const char* link : links) {
        const auto icon = HostPolicy::faviconUrl(QString::fromUtf8(link));
        ASSERT_TRUE(icon.has_value()) << link;
        EXPECT_EQ(icon->port(), -1) << link;
        EXPECT_EQ(icon->path(), QStringLiteral("/favicon.ico")) << link;
        EXPECT_FALSE(icon->hasQuery()) << link;
        EXPECT_EQ(icon->scheme(), QStringLiteral("https")) << link;
        EXPECT_TRUE(icon->host().contains(QStringLiteral("example."))) << link;
    }
}

TEST(HostPolicyTest, PreviewAddressDropsOnlyTheFragment) {
    const auto url = HostPolicy::previewUrl(QStringLiteral("https://news.example.org/a?b=1#top"));
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->toString(), QStringLiteral("https://news.example.org/a?b=1"));
    EXPECT_TRUE(HostPolicy::allowsHost(QStringLiteral("sub.Example.COM")));
}

}  // namespace
}  // namespace tovra
