// The demo surface choice and the self-test switch.
#include <gtest/gtest.h>

#include "app/LaunchOptions.h"

namespace tovra {
namespace {

TEST(DemoSurfaceChoice, FollowsTheOrderOfPrecedence) {
    struct Case {
        QStringList arguments;
        QString previewSurface;
        DemoSurface expected;
    };
    const std::vector<Case> cases{
        {{"tovra", "--demo"}, "", DemoSurface::launcher},
        {{"tovra", "--demo", "--library"}, "", DemoSurface::library},
        {{"tovra", "--demo"}, "library", DemoSurface::library},
        {{"tovra", "--demo", "--onboarding"}, "", DemoSurface::onboarding},
        {{"tovra", "--onboarding", "--library"}, "", DemoSurface::library},
        {{"tovra", "--onboarding"}, "library", DemoSurface::library},
        {{"tovra", "--onboarding"}, "Library", DemoSurface::onboarding},  // other values are ignored
        {{"tovra"}, "launcher", DemoSurface::launcher},
        {{"tovra", "--library=yes"}, "", DemoSurface::launcher},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(demoSurfaceChoice(c.arguments, c.previewSurface), c.expected)
            << c.arguments.join(' ').toStdString() << " / " << c.previewSurface.toStdString();
    }
}

TEST(SelfTestSwitch, IsAnExactArgumentAfterTheProgramName) {
    auto has = [](std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        return hasSelfTestSwitch(static_cast<int>(argv.size()), argv.data());
    };
    EXPECT_TRUE(has({"tovra", "--selftest"}));
    EXPECT_TRUE(has({"tovra", "--demo", "--selftest"}));
    EXPECT_FALSE(has({"--selftest"})) << "the program name is not an argument";
    EXPECT_FALSE(has({"tovra", "--selftest=1"}));
    EXPECT_FALSE(has({"tovra"}));
}

}  // namespace
}  // namespace tovra
