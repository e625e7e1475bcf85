// `make screenshots`' program writes one non-empty picture per registered state.
#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/screenshots/ScreenshotRegistry.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/ChildProcess.h"

namespace tovra {
namespace {

// Runs the real program in a process of its own, then holds its output folder against the registry
// in both directions: each registered name has a picture, and no other entry lies there.
TEST(ScreenshotsProgram, WritesEveryRegisteredSurfaceAndState) {
    test::TempDir output;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform draws without a display, so the test also runs where there is none.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    test::ChildProcess program(TOVRA_SCREENSHOTS, {QString::fromStdString(output.path().string())}, environment,
                               std::chrono::milliseconds(60000));
    ASSERT_TRUE(program.started());
    ASSERT_TRUE(program.waitForExit());
    ASSERT_EQ(program.process().exitCode(), 0) << program.standardError().toStdString();

    const std::vector<SurfaceShot> shots = registeredShots();
    // With an empty registry the loop below would check nothing and still pass.
    ASSERT_FALSE(shots.empty());
    std::set<QString> names;
    for (const SurfaceShot& shot : shots) {
      for (const QString& name : shot.fileNames()) {
        // Two states with one name would overwrite each other's picture; insert() reports the
        // repeat.
        EXPECT_TRUE(names.insert(name).second) << "registered twice: " << name.toStdString();
        const QImage image(QString::fromStdString((output.path() / name.toStdString()).string()));
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        EXPECT_GT(image.width(), 40) << name.toStdString();
        EXPECT_GT(image.height(), 40) << name.toStdString();
        // Rounded frames leave their corners transparent, never black.
        const QRgb corner = image.pixel(0, 0);
        // An opaque black corner has alpha 255 and grey 0 and fails both halves.
        EXPECT_TRUE(qAlpha(corner) == 0 || qGray(corner) > 16) << name.toStdString();
      }
    }
    // Equal counts, after each name was found, leave no room for a stray file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(output.path()), std::filesystem::directory_iterator()),
              static_cast<std::ptrdiff_t>(names.size()));
}

}  // namespace
}  // namespace tovra
