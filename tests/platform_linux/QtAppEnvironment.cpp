// Gives every test of the executable one QApplication, created before the first test, on
// Qt's offscreen platform (X11 for the end-to-end tests) unless the runner chose another.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "tests/support/qt/MnemonicWatch.h"
#include "tests/support/qt/QtWarningGuard.h"

namespace {

class QtAppEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "tovra-tests";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
#ifdef TOVRA_TEST_ON_X11
            // End-to-end tests want the real X11 platform when the runner gives them a display.
            qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
#else
            qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
        }
        tovra::test::failTestsOnQtWarnings();
        app_ = std::make_unique<QApplication>(argc, argv);
        tovra::test::watchMnemonics(*app_);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

}  // namespace
