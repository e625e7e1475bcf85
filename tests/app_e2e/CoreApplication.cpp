// One QCoreApplication for every test of the executable (child processes and the event loop).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

#include "tests/support/qt/QtWarningGuard.h"

namespace {

class CoreApplicationEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "tovra-program-tests";
        static char* argv[] = {name, nullptr};
        tovra::test::failTestsOnQtWarnings();
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QCoreApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new CoreApplicationEnvironment);

}  // namespace
