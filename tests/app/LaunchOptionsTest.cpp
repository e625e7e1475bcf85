// The demo surface choice and the self-test switch.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "app/LaunchOptions.h"

namespace tovra {
namespace {

// The library wins, whether asked for by switch or by preview surface, then onboarding, and the
// launcher is what remains. With --onboarding and the preview surface "library", the result is the
// library. Rows without --demo show that the choice itself doesn't depend on that switch.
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
    // The words are taken by value because argv needs writable characters. The pointers lead into
    // those strings, so the vector must stay unchanged until the call returns. No null pointer
    // closes this argv; the count alone marks its end.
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

// Which words the program takes: its own switches and Qt's standard options (with their values),
// nothing else; --help wins unless a refused word comes first.
TEST(CommandLine, TakesOwnAndQtOptionsAndRefusesTheRest) {
    using Outcome = CommandLineCheck::Outcome;
    // The defaults let accepted rows stay short, yet they are still checked: a run or help outcome
    // must name no refused word and set no unknownOption.
    struct Case {
        std::vector<std::string> words;
        Outcome outcome;
        std::string refused = {};
        bool unknownOption = false;
    };
    // Qt's options pass with one dash or two, and their value may follow as the next word or after
    // an equals sign. The program's own switches need both dashes, so -demo is refused, and a
    // switch without a value refuses one, as --reverse=1 shows. A lone dash counts as an
    // unexpected argument, not as an unknown option.
    const std::vector<Case> cases{
        {{"tovra"}, Outcome::run},
        {{"tovra", "--demo", "--library"}, Outcome::run},
        {{"tovra", "--onboarding", "--selftest"}, Outcome::run},
        {{"tovra", "-platform", "offscreen", "--style=fusion", "-reverse", "--display", ":3"}, Outcome::run},
        {{"tovra", "-session", "1a2b"}, Outcome::run},
        {{"tovra", "--help"}, Outcome::help},
        {{"tovra", "--demo", "-h"}, Outcome::help},
        {{"tovra", "--bogus", "--help"}, Outcome::refused, "--bogus", true},
        {{"tovra", "--library=yes"}, Outcome::refused, "--library=yes", true},
        {{"tovra", "-demo"}, Outcome::refused, "-demo", true},
        {{"tovra", "--reverse=1"}, Outcome::refused, "--reverse=1", true},
        {{"tovra", "-"}, Outcome::refused, "-", false},
        {{"tovra", "gallery"}, Outcome::refused, "gallery", false},
        // A value is taken as the option's even when it looks like a switch.
        {{"tovra", "-style", "--help"}, Outcome::run},
    };
    // Copied for each round, since the table is const and argv needs writable strings.
    for (Case c : cases) {
        std::vector<char*> argv;
        for (std::string& word : c.words) argv.push_back(word.data());
        const CommandLineCheck check = checkCommandLine(static_cast<int>(argv.size()), argv.data());
        std::string label;
        for (const std::string& word : c.words) label += word + " ";
        EXPECT_EQ(check.outcome, c.outcome) << label;
        EXPECT_EQ(check.argument, c.refused) << label;
        EXPECT_EQ(check.unknownOption, c.unknownOption) << label;
    }
}

TEST(CommandLine, HelpGoesToStandardOutputAndARefusalToStandardError) {
    // Runs the answer against two temporary files in place of the standard streams, then returns
    // the exit status with the text each one received.
    auto answer = [](const CommandLineCheck& check) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        const std::optional<int> status = answerCommandLine(check, out, err);
        auto read = [](std::FILE* file) {
            // The position after writing equals the number of bytes written, so it must be taken
            // before the rewind. With nothing written it is 0 and the text is empty. The rewind is
            // also what allows reading after writing on the same stream.
            std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
            std::rewind(file);
            text.resize(std::fread(text.data(), 1, text.size(), file));
            std::fclose(file);
            return text;
        };
        // Each stream is read exactly once, because read also closes it.
        const std::string printed = read(out);
        return std::make_tuple(status, printed, read(err));
    };
    // A default check means run: the status is empty, which differs from help's 0, and both
    // streams stay untouched.
    EXPECT_EQ(answer({}), std::make_tuple(std::optional<int>(), std::string(), std::string()));
    EXPECT_EQ(answer({CommandLineCheck::Outcome::help, {}, false}), std::make_tuple(std::optional<int>(0), usageText(), std::string()));
    EXPECT_EQ(answer({CommandLineCheck::Outcome::refused, "--bogus", true}),
              std::make_tuple(std::optional<int>(2), std::string(), "tovra: unknown option '--bogus'\n\n" + usageText()));
    // Same status 2 as an unknown option; only unknownOption changes the wording.
    EXPECT_EQ(answer({CommandLineCheck::Outcome::refused, "gallery", false}),
              std::make_tuple(std::optional<int>(2), std::string(), "tovra: unexpected argument 'gallery'\n\n" + usageText()));
}

}  // namespace
}  // namespace tovra
