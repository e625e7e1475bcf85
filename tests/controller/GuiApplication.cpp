// One QGuiApplication on Qt's offscreen platform for every test of the executable.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <memory>

#include "tests/support/qt/QtWarningGuard.h"

namespace {

// Deriving from Environment ties the application to the whole run: gtest calls SetUp before the
// first test and TearDown after the last.
class GuiApplicationEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        // Static because QGuiApplication keeps a reference to argc and the argv pointers for its
        // whole life, which goes on after SetUp returns.
        static int argc = 1;
        static char name[] = "tovra-app-tests";
        static char* argv[] = {name, nullptr};
        // A platform already chosen in the environment wins. The constructor below picks the
        // plugin, so this must come first.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        tovra::test::failTestsOnQtWarnings();
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};

// Registers during static initialization, before main starts the tests; gtest owns and deletes the
// object.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

}  // namespace
