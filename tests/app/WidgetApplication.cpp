// One QApplication on Qt's offscreen platform for every test of the executable.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "tests/support/qt/MnemonicWatch.h"
#include "tests/support/qt/QtWarningGuard.h"

namespace {

// Registers, through a static initializer, an environment that builds the QApplication before the
// first test and drops it after the last. The platform is chosen before the application is built,
// and one already set is kept.
class WidgetApplicationEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to these, so they must outlive it.
        static int argc = 1;
        static char name[] = "tovra-app-gui-tests";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        tovra::test::failTestsOnQtWarnings();
        app_ = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        tovra::test::watchMnemonics(*app_);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QApplication> app_;
};

// Googletest takes ownership of the environment.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new WidgetApplicationEnvironment);

}  // namespace
