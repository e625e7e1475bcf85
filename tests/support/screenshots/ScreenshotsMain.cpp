// Usage: tovra_screenshots <output folder>
//
// Renders every registered surface offscreen into <output folder>/<surface>-<state>.png, one
// vault state at a time, and prints each file it wrote. Exits 1 when a picture could not be
// made or written.
#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <memory>
#include <string_view>

#include "tests/support/screenshots/ScreenshotRegistry.h"
#include "ui/chrome/Theme.h"

namespace {

using namespace tovra;

// Works through the shots in order; a stage is prepared (asynchronously) whenever the next
// shot needs another vault state.
class Run {
public:
    Run(QString folder, std::vector<SurfaceShot> shots)
        : folder_(std::move(folder)), shots_(shots.begin(), shots.end()) {}

    void next() {
        if (shots_.empty()) {
            QCoreApplication::exit(failures_ == 0 ? 0 : 1);
            return;
        }
        const StageState wanted = shots_.front().stage;
        if (prepared_ && *prepared_ == wanted) {
            renderFront();
            return;
        }
        prepared_ = wanted;
        stage_.prepare(wanted).then(qApp, [this] { renderFront(); });
    }

private:
    void renderFront() {
        const SurfaceShot shot = shots_.front();
        shots_.pop_front();
        if (shot.renderFiles) {
            shot.renderFiles(stage_, folder_).then(qApp, [this, shot](const QStringList& paths) {
                for (const QString& path : paths) std::printf("%s\n", qPrintable(path));
                for (const QString& name : shot.fileNames()) {
                    if (!paths.contains(QDir(folder_).filePath(name))) {
                        std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(QDir(folder_).filePath(name)));
                        ++failures_;
                    }
                }
                QTimer::singleShot(0, qApp, [this] { next(); });
            });
            return;
        }
        const QString path = QDir(folder_).filePath(shot.surface + "-" + shot.state + ".png");
        if (shot.renderLater) {
            shot.renderLater(stage_).then(qApp, [this, path](QImage image) { save(path, image); });
            return;
        }
        save(path, shot.render(stage_));
    }

    void save(const QString& path, const QImage& image) {
        if (image.isNull() || !image.save(path, "PNG")) {
            std::fprintf(stderr, "screenshots: could not write %s\n", qPrintable(path));
            ++failures_;
        } else {
            std::printf("%s (%dx%d)\n", qPrintable(path), image.width(), image.height());
        }
        // Back to the event loop between pictures: panels dropped by one are gone before the next.
        QTimer::singleShot(0, qApp, [this] { next(); });
    }

    QString folder_;
    std::deque<SurfaceShot> shots_;
    ScreenshotStage stage_;
    std::optional<StageState> prepared_;
    int failures_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // An option is never a folder: "--help" once became a folder of pictures.
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return argc == 2 && std::string_view(argv[1]) == "--help" ? 0 : 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tovra"));
    // Windows rendered and dropped along the way must not end the run.
    QApplication::setQuitOnLastWindowClosed(false);
    tovra::Theme::applyTo(app);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "screenshots: cannot create %s\n", argv[1]);
        return 1;
    }
    Run run(folder, tovra::registeredShots());
    QTimer::singleShot(0, &app, [&run] { run.next(); });
    return app.exec();
}
