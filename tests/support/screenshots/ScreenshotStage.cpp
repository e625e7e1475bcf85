#include "tests/support/screenshots/ScreenshotStage.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QUrl>

#include <deque>
#include <fstream>
#include <string>

#include "controller/Async.h"
#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "platform/UnavailableSecureEnclave.h"

namespace tovra {

struct KindSample {
    SourceApp app;
    std::vector<PasteboardItem> items;
};

namespace {

namespace fs = std::filesystem;

// From this size a text clip is the long-text sample.
constexpr std::int64_t kLargeText = 100'000;

// A copied text that holds an access key: stored flagged, its preview redacted.
constexpr std::string_view kSecretText = "deploy with AKIAQW3RTZ8UV5XY2BND before friday";

Bytes bytesOf(const QByteArray& data) { return Bytes(data.begin(), data.end()); }
Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A landscape photo stand-in: sky, sun and two hills.
QByteArray samplePhoto() {
    QImage image(960, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0, QColor(64, 120, 196));
    sky.setColorAt(1, QColor(246, 196, 140));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 236, 170));
    painter.drawEllipse(QPointF(700, 220), 70, 70);
    painter.setBrush(QColor(74, 120, 82));
    painter.drawEllipse(QPointF(250, 720), 520, 300);
    painter.setBrush(QColor(46, 88, 60));
    painter.drawEllipse(QPointF(820, 760), 460, 280);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A log of about a mebibyte, as a user copies one out of a terminal: the inspector and Quick
// Look show its start, with a note of how much shows.
std::string longLog() {
    std::string log;
    log.reserve((1u << 20) + 200);
    for (int line = 0; log.size() < (1u << 20); ++line) {
        log += "2026-12-13 09:" + std::to_string(10 + line / 600 % 50) + ":" + std::to_string(10 + line / 10 % 50) +
               " worker-" + std::to_string(line % 4) + " synced batch " + std::to_string(line) +
               " of the nightly export: 250 records written, 0 skipped, checksum verified.\n";
    }
    return log;
}

// One clip per kind group, each copied from an application of its own.
std::deque<KindSample> kindSamples(const fs::path& root) {
    const fs::path notes = root / "Quarterly notes.txt";
    std::ofstream(notes) << "Revenue up 12 %, churn down; hiring two engineers in Q3.\n";
    const QByteArray fileUrl = QUrl::fromLocalFile(QString::fromStdString(notes.string())).toEncoded();
    const auto text = [](std::string_view value) {
        return std::vector<PasteboardItem>{{{"public.utf8-plain-text", bytesOf(value)}}};
    };
    std::deque<KindSample> samples;
    samples.push_back({{"org.gnome.Terminal", "Terminal"}, text(longLog())});
    samples.push_back({{"org.gnome.TextEditor", "Text Editor"},
                       text("Thanks for the thoughtful review \u2014 shipping the fix this afternoon. The release notes "
                            "follow tomorrow, once the last translations are in.")});
    samples.push_back({{"firefox", "Firefox"}, text("https://www.tovra.app/blog/a-quieter-clipboard")});
    samples.push_back({{"org.gnome.Loupe", "Image Viewer"}, {{{"public.png", bytesOf(samplePhoto())}}}});
    samples.push_back({{"org.gnome.Nautilus", "Files"}, {{{"public.file-url", bytesOf(fileUrl)}}}});
    samples.push_back({{"app.tovra", "Tovra"}, text("#1E78DC")});
    samples.push_back({{"org.gnome.Terminal", "Terminal"}, text(kSecretText)});
    return samples;
}

// Words wider than a tile or the inspector's pane, copied in this order.
std::deque<KindSample> longWordSamples() {
    const auto text = [](std::string_view value) {
        return std::vector<PasteboardItem>{{{"public.utf8-plain-text", bytesOf(value)}}};
    };
    std::string run;
    for (int i = 0; i < 60; ++i) run += "QUJD";
    std::deque<KindSample> samples;
    samples.push_back({{"org.gnome.TextEditor", "Text Editor"}, text("Lunch on Friday? The usual place at noon.")});
    samples.push_back({{"firefox", "Firefox"},
                       text("https://docs.example.com/handbook/engineering/onboarding/first-week-checklist")});
    samples.push_back({{"org.gnome.Terminal", "Terminal"}, text(run + " AKIAIOSFODNN7EXAMPLE " + run)});
    samples.push_back({{"org.gnome.Evolution", "Evolution"}, text("jane.alexandra.doe@example-university.com")});
    return samples;
}

}  // namespace

ScreenshotStage::ScreenshotStage()
    : settings_(std::make_unique<Settings>(folder_.filePath(QStringLiteral("config/Tovra.conf")))) {
    // The renders show a user who has been through the first run.
    settings_->setValue(QStringLiteral("didOnboard"), true);
}

ScreenshotStage::~ScreenshotStage() { controller_.reset(); }

QFuture<void> ScreenshotStage::prepare(StageState state) {
    controller_.reset();
    const fs::path root = fs::path(folder_.path().toStdString()) / ("stage-" + std::to_string(++generation_));
    fs::create_directories(root / "tmp");
    const bool demo = state == StageState::locked || state == StageState::populated || state == StageState::none ||
                      state == StageState::unlockFailed;
    controller_ = std::make_unique<ClipboardController>(ControllerDependencies{
        .pasteboard = pasteboard_,
        .frontmost = frontmost_,
        .scheduler = scheduler_,
        .clock = clock_,
        .keyboard = keyboard_,
        .screenshots = screenshots_,
        .settings = *settings_,
        .toasts = toasts_,
        .quickLook = quickLook_,
        .previewCache = previewCache_,
        .keyProtector = std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
        .secretStore = std::make_shared<FileSecretStore>(root / "keys"),
        .vaultDirectory = root / "vault",
        .temporaryDirectory = root / "tmp",
        .arguments = demo ? QStringList{QStringLiteral("tovra"), QStringLiteral("--demo")}
                          : QStringList{QStringLiteral("tovra")},
        .demoEnvironmentValue = std::nullopt,
        .bundleIdentifier = QStringLiteral("app.tovra"),
        .blobWriter = nullptr,
    });

    Completion<void> ready;
    switch (state) {
        case StageState::none:
        case StageState::locked:
            ready.finish();
            break;
        case StageState::empty:
        case StageState::populated:
            controller_->unlockAndStart().then(controller_.get(), [ready] { ready.finish(); });
            break;
        case StageState::unlockFailed:
            // A recovery passphrase where none was ever set: refused, the vault stays locked.
            controller_->unlockAndStart(std::string("not the recovery passphrase"))
                .then(controller_.get(), [ready] { ready.finish(); });
            break;
        case StageState::secret: {
            ClipboardController* controller = controller_.get();
            controller->unlockAndStart().then(controller, [this, controller, ready] {
                QObject::connect(controller, &ClipboardController::recentClipsChanged, controller, [controller, ready] {
                    if (!controller->recentClips().empty() && !ready.future().isFinished()) ready.finish();
                });
                pasteboard_.copyTextFromOtherApplication(kSecretText);
            });
            break;
        }
        case StageState::kinds: {
            ClipboardController* controller = controller_.get();
            controller->unlockAndStart().then(controller, [this, root, ready] { copyInTurn(kindSamples(root), ready); });
            break;
        }
        case StageState::longWords: {
            ClipboardController* controller = controller_.get();
            controller->unlockAndStart().then(controller, [this, controller, ready] {
                Completion<void> copied;
                copyInTurn(longWordSamples(), copied);
                copied.future().then(controller, [controller, ready] {
                    std::vector<std::int64_t> ids;
                    for (const Clip& clip : controller->recentClips()) ids.push_back(clip.id);
                    controller->setPinned(ids, true).then(controller, [ready] { ready.finish(); });
                });
            });
            break;
        }
    }
    return ready.future();
}

void ScreenshotStage::copyInTurn(std::deque<KindSample> queue, Completion<void> ready) {
    ClipboardController* controller = controller_.get();
    auto samples = std::make_shared<std::deque<KindSample>>(std::move(queue));
    // One copy at a time: the next once the previous one is stored.
    auto copyNext = std::make_shared<std::function<void()>>([this, samples, ready] {
        if (samples->empty()) {
            frontmost_.setFrontmost(std::nullopt);
            ready.finish();
            return;
        }
        KindSample sample = std::move(samples->front());
        samples->pop_front();
        frontmost_.setFrontmost(RunningApplication{sample.app, 0, 0});
        pasteboard_.copyFromOtherApplication(std::move(sample.items));
    });
    auto stored = std::make_shared<std::size_t>(controller->recentClips().size());
    QObject::connect(controller, &ClipboardController::recentClipsChanged, controller, [controller, stored, copyNext] {
        if (controller->recentClips().size() <= *stored) return;
        *stored = controller->recentClips().size();
        (*copyNext)();
    });
    (*copyNext)();
}

std::vector<std::pair<QString, Clip>> ScreenshotStage::kindClips() const {
    struct Wanted {
        const char* group;
        ClipKind kind;
        bool secret;
        bool large = false;
    };
    const Wanted wanted[] = {{"text", ClipKind::text, false},  {"link", ClipKind::link, false},
                             {"image", ClipKind::image, false}, {"file", ClipKind::file, false},
                             {"colour", ClipKind::color, false}, {"secret", ClipKind::text, true},
                             {"long-text", ClipKind::text, false, true}};
    std::vector<std::pair<QString, Clip>> found;
    const std::vector<Clip> clips = controller_ ? controller_->recentClips() : std::vector<Clip>{};
    for (const Wanted& w : wanted) {
        for (const Clip& clip : clips) {
            if (clip.kind == w.kind && clip.containedSecret == w.secret && (clip.byteSize >= kLargeText) == w.large) {
                found.emplace_back(QString::fromLatin1(w.group), clip);
                break;
            }
        }
    }
    return found;
}

}  // namespace tovra
