// Without a display: the program says so in one line and exits with status 1, while the
// self-test runs anyway (it needs no display) and leaves nothing behind.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "tests/app_e2e/ProgramHome.h"
#include "tests/support/qt/ChildProcess.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

// The home's environment starts from that of the test run, which may name a display, so the
// display variables are taken out of the finished copy.
QProcessEnvironment withoutDisplay(const test::ProgramHome& home) {
    QProcessEnvironment environment = home.environment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
    return environment;
}

struct RunResult {
    // Differs from every status the tests expect, so an unset result cannot pass for a real one.
    int exitCode = -1;
    QByteArray output;
    QByteArray error;
};

// Runs the program to its end and gathers its result. The exit is waited for before status and
// output are read, so both are final. The checks are EXPECTs because an ASSERT cannot leave a
// function that returns a value.
RunResult run(const QStringList& arguments, const QProcessEnvironment& environment) {
    test::ChildProcess tovra(TOVRA_PROGRAM, arguments, environment, std::chrono::milliseconds(20000));
    EXPECT_TRUE(tovra.started());
    EXPECT_TRUE(tovra.waitForExit());
    EXPECT_EQ(tovra.process().exitStatus(), QProcess::NormalExit);
    return {tovra.process().exitCode(), tovra.standardOutput(), tovra.standardError()};
}

TEST(TovraProgram, WithoutAnXServerSaysSoAndExits) {
    test::ProgramHome home;
    const RunResult result = run({}, withoutDisplay(home));
    EXPECT_EQ(result.exitCode, 1);
    // One newline in all means that no further message, such as a Qt warning, came with the line.
    EXPECT_EQ(result.error.count('\n'), 1) << result.error.toStdString();
    EXPECT_TRUE(result.error.contains("X server")) << result.error.toStdString();
    // The folders made by the home itself do not show up here, since a snapshot lists regular
    // files only.
    EXPECT_TRUE(home.snapshot().empty()) << "nothing was created";
}

TEST(TovraProgram, TheSelfTestRunsWithoutADisplayAndLeavesNothing) {
    test::ProgramHome home;
    const RunResult result = run({"--selftest"}, withoutDisplay(home));
    EXPECT_EQ(result.exitCode, 0) << result.error.toStdString();
    // Compared as a whole, so any extra line on standard error fails the test.
    EXPECT_EQ(result.error, "\u2705 Tovra self-test OK \u2014 crypto + vault work in this bundle (clips=1).\n");
    EXPECT_TRUE(result.output.isEmpty());
    // A snapshot leaves out the temporary folder, so that one is checked by itself.
    EXPECT_TRUE(fs::is_empty(home.temporaryFolder()));
    EXPECT_TRUE(home.snapshot().empty()) << "no socket, no lock, no settings, no vault";
    // A socket is not a regular file and would be missing from the snapshot; an empty folder rules
    // it out.
    EXPECT_TRUE(fs::is_empty(home.runtimeFolder()));
}

// The usage comes before anything starts, so it needs no display and touches nothing: on
// standard output for --help, with an error on standard error for a word it does not know.
TEST(TovraProgram, AnswersHelpAndRefusesUnknownOptionsBeforeStarting) {
    // Help wins even after another option, as in "--demo --help", while an unknown word after a
    // known one is still refused with status 2.
    const struct {
        QStringList arguments;
        int exitCode;
        const char* errorStart;  // null: nothing on standard error, the usage on standard output
    } cases[] = {
        {{"--help"}, 0, nullptr},
        {{"-h"}, 0, nullptr},
        {{"--demo", "--help"}, 0, nullptr},
        {{"--version"}, 2, "tovra: unknown option '--version'\n\nUsage: tovra "},
        {{"--demo", "--libary"}, 2, "tovra: unknown option '--libary'\n\nUsage: tovra "},
        {{"help"}, 2, "tovra: unexpected argument 'help'\n\nUsage: tovra "},
    };
    for (const auto& c : cases) {
        // A new home for each case, so a file left by one run cannot fail the next.
        test::ProgramHome home;
        const RunResult result = run(c.arguments, withoutDisplay(home));
        const std::string label = c.arguments.join(' ').toStdString();
        EXPECT_EQ(result.exitCode, c.exitCode) << label;
        if (c.errorStart) {
            EXPECT_TRUE(result.output.isEmpty()) << label;
            EXPECT_TRUE(result.error.startsWith(c.errorStart)) << label << ": " << result.error.toStdString();
            // The usage follows the error on standard error, so the known options must be listed
            // there too.
            EXPECT_TRUE(result.error.contains("--selftest")) << label;
        } else {
            EXPECT_TRUE(result.error.isEmpty()) << label << ": " << result.error.toStdString();
            EXPECT_TRUE(result.output.startsWith("Usage: tovra ")) << label;
            for (const char* option : {"--demo", "--library", "--onboarding", "--selftest", "--help"})
                EXPECT_TRUE(result.output.contains(option)) << option;
        }
        EXPECT_TRUE(home.snapshot().empty()) << label << ": nothing was created";
    }
}

TEST(TovraProgram, TheSelfTestFailsInOneLineWhenItsFolderCannotBeMade) {
    test::ProgramHome home;
    QProcessEnvironment environment = withoutDisplay(home);
    const fs::path file = home.root() / "a-file";
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // program starts.
    std::ofstream(file) << "not a folder";
    // A regular file in the folder's place, and a path below that file: no folder can be made in
    // either. The insert replaces the usable TMPDIR that came from the home.
    for (const fs::path& temporary : {file, file / "below"}) {
        environment.insert("TMPDIR", QString::fromStdString(temporary.string()));
        const RunResult result = run({"--selftest"}, environment);
        EXPECT_EQ(result.exitCode, 1) << temporary;
        EXPECT_TRUE(result.error.startsWith(
            "\u274C Tovra self-test FAILED \u2014 vault could not be created/unlocked: "))
            << result.error.toStdString();
        // Together with the newline at the end, a count of one proves that the message is a single
        // finished line.
        EXPECT_EQ(result.error.count('\n'), 1) << result.error.toStdString();
        EXPECT_TRUE(result.error.endsWith('\n'));
    }
}

}  // namespace
}  // namespace tovra
