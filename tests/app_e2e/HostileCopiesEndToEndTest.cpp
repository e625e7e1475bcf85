// What another Qt program puts on the clipboard, however large or deep, is read off the main
// thread of the real program: a page of deeply nested markup or megabytes of HTML leave it
// answering at once, and a picture offered in every format Qt writes is stored once.
#include <gtest/gtest.h>

#include <signal.h>

#include <QElapsedTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/app_e2e/TrayProgramFixture.h"

namespace tovra {
namespace {

using test::ChildProcess;
using test::waitUntil;

// How long a second launch may take to hand its "reopen" to the running copy and exit: it
// needs the running copy's event loop (0.2 to 0.5 s when nothing else runs).
constexpr qint64 kAnswerMs = 5000;

class HostileCopies : public test::TrayProgramFixture {
protected:
    // A Qt program that owns the clipboard with `arguments` (HelperWindow's copy options)
    // until the test ends.
    void copyWithQt(const QStringList& arguments) {
        auto owner = std::make_unique<ChildProcess>(TOVRA_HELPER_WINDOW, QStringList{"--title", "owner"} + arguments,
                                                    home.environment(), kDeadline);
        ASSERT_TRUE(owner->started());
        ASSERT_TRUE(owner->waitForLine([](const QString& line) { return line == "owned"; }));
        clipboardOwners.push_back(std::move(owner));
    }

    std::filesystem::path writeFile(const std::string& name, const std::string& content) {
        const std::filesystem::path path = home.root() / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // A second launch: how long it took to be answered, or -1 when it never exited cleanly.
    qint64 secondLaunch() {
        QElapsedTimer timer;
        timer.start();
        auto second = start();
        if (!second->waitForExit() || second->process().exitCode() != 0) return -1;
        return timer.elapsed();
    }

    qsizetype saves(ChildProcess& tovra) { return tovra.standardOutput().count("toast: Saved to Tovra"); }

    static std::uintmax_t bytesUnder(const std::filesystem::path& folder) {
        std::uintmax_t total = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) total += entry.file_size();
        }
        return total;
    }
};

TEST_F(HostileCopies, DeepAndLargePagesAreStoredWhileTheProgramAnswersAtOnce) {
    home.writeSettings(test::kOnboarded);
    auto tovra = startCapturing();

    auto nestedPage = [](int depth) {
        std::string page;
        for (int i = 0; i < depth; ++i) page += "<b><i>";
        return page + "deep words";
    };
    std::string flat = "<html><body>";
    while (flat.size() < (4u << 20)) flat += "<p>A <b>flat</b> page of many &amp; many paragraphs.</p>\n";
    flat += "<p>last words</p></body></html>";
    struct Case {
        const char* name;
        std::string page;
    };
    const Case cases[] = {{"20,000 nested", nestedPage(20000)}, {"40,000 nested", nestedPage(40000)}, {"flat", flat}};
    for (const Case& c : cases) {
        const std::filesystem::path file = writeFile("page.html", c.page);
        for (int copy = 0; copy < 2; ++copy) {  // the second time it is a repeat, not stored again
            const qsizetype before = saves(*tovra);
            ASSERT_NO_FATAL_FAILURE(copyWithQt({"--copy-file", "text/html=" + QString::fromStdString(file.string())}));
            const qint64 answered = secondLaunch();
            EXPECT_GE(answered, 0) << c.name << ": the second launch did not end";
            EXPECT_LT(answered, kAnswerMs) << c.name << ": the program did not answer for " << answered << " ms";
            std::cout << "[ figure ] " << c.name << " page, copy " << copy + 1 << ": a second launch answered in "
                      << answered << " ms\n";
            if (copy == 0) {
                ASSERT_TRUE(waitUntil([&] { return saves(*tovra) > before; }, kDeadline))
                    << c.name << ": " << tovra->standardOutput().toStdString();
            }
        }
    }
    ASSERT_EQ(::kill(static_cast<pid_t>(tovra->pid()), SIGTERM), 0);
    expectCleanExit(*tovra);

    // Newest first, each page once and whole: what is read as text is bounded, what is stored is not.
    const std::unique_ptr<Vault> vault = storedVault();
    const std::vector<Clip> clips = vault->recent(ClipFilters{}, 10);
    ASSERT_EQ(clips.size(), std::size(cases)) << "each page once";
    for (std::size_t i = 0; i < clips.size(); ++i) {
        const Case& c = cases[std::size(cases) - 1 - i];
        EXPECT_EQ(clips[i].kind, ClipKind::richText) << c.name;
        const std::vector<TypedBytes> stored = vault->allRepresentations(clips[i].id);
        ASSERT_EQ(stored.size(), 1u) << c.name;
        EXPECT_EQ(stored[0].uti, "public.html") << c.name;
        EXPECT_TRUE(std::equal(stored[0].data.begin(), stored[0].data.end(), c.page.begin(), c.page.end()))
            << c.name << ": " << stored[0].data.size() << " bytes stored of " << c.page.size();
    }
}

// A Qt program's picture comes in png, bmp, jpeg, jpg, ppm, pgm, pbm, xbm, xpm, ico and cur:
// the vault keeps one of them, the PNG unless the owner took too long to make it (Qt encodes
// each format when it is asked for it, and a loaded machine can take over a second for the PNG).
TEST_F(HostileCopies, APictureOfferedInEveryFormatIsStoredOnce) {
    auto tovra = startCapturing();
    const std::uintmax_t before = bytesUnder(home.vaultFolder());
    const qsizetype saved = saves(*tovra);
    ASSERT_NO_FATAL_FAILURE(copyWithQt({"--copy-image", "1920x1080"}));
    ASSERT_TRUE(waitUntil([&] { return saves(*tovra) > saved; }, kDeadline)) << tovra->standardOutput().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(tovra->pid()), SIGTERM), 0);
    expectCleanExit(*tovra);
    const std::uintmax_t grown = bytesUnder(home.vaultFolder()) - before;

    const std::unique_ptr<Vault> vault = storedVault();
    const std::vector<Clip> clips = vault->recent(ClipFilters{}, 10);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].kind, ClipKind::image);
    std::vector<std::string> types;
    std::size_t largest = 0;
    for (const TypedBytes& representation : vault->allRepresentations(clips[0].id)) {
        types.push_back(representation.uti);
        largest = std::max(largest, representation.data.size());
    }
    ASSERT_EQ(types.size(), 1u) << "one picture";
    EXPECT_TRUE(types[0] == "public.png" || types[0] == "public.jpeg") << types[0];
    EXPECT_LE(double(grown), 1.2 * double(largest)) << "the vault grew by " << grown << " bytes for a picture of " << largest;
    std::cout << "[ figure ] a 1920x1080 picture in every format: the vault grew by " << grown << " bytes, its "
              << types[0] << " has " << largest << " bytes (" << double(grown) / double(largest) << "x)\n";
}

}  // namespace
}  // namespace tovra
