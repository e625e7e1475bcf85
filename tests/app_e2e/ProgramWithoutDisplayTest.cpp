// Without an X server the program says so in one line and exits with status 1.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/TempDir.h"
#include "tests/support/qt/ChildProcess.h"

namespace tovra {
namespace {

TEST(TovraProgram, WithoutAnXServerSaysSoAndExits) {
    test::TempDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(home.path().string()));
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
        environment.remove(name);
    }
    test::ChildProcess tovra(TOVRA_PROGRAM, {}, environment, std::chrono::milliseconds(20000));
    ASSERT_TRUE(tovra.started());
    ASSERT_TRUE(tovra.waitForExit());
    EXPECT_EQ(tovra.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tovra.process().exitCode(), 1);
    const QByteArray error = tovra.standardError();
    EXPECT_EQ(error.count('\n'), 1) << error.toStdString();
    EXPECT_TRUE(error.contains("X server")) << error.toStdString();
    EXPECT_FALSE(std::filesystem::exists(home.path() / ".local")) << "nothing was created";
}

}  // namespace
}  // namespace tovra
