// Screenshot capture: the desktop's screenshot tool picks a region, the picture is stored as
// a clip of the program itself.
#include <fstream>
#include <iterator>

#include "controller/ClipboardController.h"
#include "controller/ToastCenter.h"
#include "platform/ScreenshotTool.h"

namespace tovra {

namespace {

using namespace std::chrono_literals;

constexpr auto kHideWait = 180ms;
constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The file's bytes when it holds a PNG picture; nothing for a missing, unreadable, empty or
// non-PNG file (a tool that wrote garbage).
std::optional<Bytes> readPicture(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    if (bytes.size() <= kPngSignature.size() || !std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

QFuture<void> ClipboardController::captureScreenshot() {
    Completion<void> done;
    if (!vault_ || isCapturingScreenshot_) {
        done.finish();
        return done.future();
    }
    std::shared_ptr<Vault> vault = vault_;
    isCapturingScreenshot_ = true;
    // The whole capture is a store a quit or a wipe lets finish: the picture the user chose
    // is stored (or the tool ended) before either touches the vault.
    screenshotEnded_ = storeTasks_.begin();
    if (onWillCapture_) onWillCapture_();
    const QUuid generation = generation_;
    waitThen(kHideWait, [this, vault, done, generation] {
        // Locked (or quitting) while the panels hid: the tool is not started any more.
        if (generation != generation_ || isTerminating()) {
            finishScreenshot({}, done);
            return;
        }
        const std::filesystem::path file =
            deps_.temporaryDirectory /
            ("tovra-shot-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() + ".png");
        ScreenshotTool* tool = &deps_.screenshots;
        struct Taken {
            std::optional<Bytes> picture;
            std::optional<std::string> failure;  // the tool failed (not a cancel): why
        };
        // The tool runs as long as the user takes to choose: never on the main thread.
        runInBackground(
            pools_.userInitiated, this,
            [tool, file]() -> Taken {
                const ScreenshotToolRun run = tool->capture(file);
                if (run.outcome == ScreenshotToolRun::Outcome::finished) return {readPicture(file), {}};
                if (run.outcome == ScreenshotToolRun::Outcome::failed) return {std::nullopt, run.problem};
                return {};
            },
            [this, vault, file, done](Attempt<Taken> taken) {
                if (!taken.value || !taken.value->picture) {
                    // A cancel says nothing; a tool that failed says why, or the user would
                    // wait for a picture that never comes.
                    if (taken.value && taken.value->failure) {
                        QString message = QStringLiteral("Couldn\u2019t take screenshot");
                        if (!taken.value->failure->empty())
                            message += QStringLiteral(" \u2014 ") + QString::fromStdString(*taken.value->failure);
                        deps_.toasts.show(message, ToastSymbol::failure);
                    }
                    finishScreenshot(file, done);
                    return;
                }
                std::optional<Bytes>& picture = taken.value->picture;
                const Timestamp now = deps_.clock.now();
                const std::optional<Timestamp> expiresAt = expiry(ClipKind::screenshot, now);
                auto draft = std::make_shared<ClipDraft>(
                    ClipKind::screenshot,
                    std::vector<Representation>{
                        Representation("public.png", Payload::makeBlob(std::move(*picture)), 0)},
                    std::string("app.tovra"), std::string("Tovra"), deps_.clock.now(), false);
                runInBackground(pools_.utility, this,
                                [vault, draft, expiresAt] { vault->insert(*draft, false, expiresAt); },
                                [this, file, done](Attempt<std::monostate> stored) {
                                    refresh().then(this, [this, file, done, stored] {
                                        // Saying "saved" for a picture that was not stored would lose it
                                        // silently; after a wipe the picture is gone with the rest.
                                        if (isWiping()) {
                                            finishScreenshot(file, done);
                                            return;
                                        }
                                        if (stored.succeeded()) {
                                            deps_.toasts.show(QStringLiteral("Screenshot saved"),
                                                              QStringLiteral("camera.fill"));
                                        } else {
                                            deps_.toasts.show(QStringLiteral("Couldn\u2019t save screenshot"),
                                                              ToastSymbol::failure);
                                        }
                                        finishScreenshot(file, done);
                                    });
                                });
            });
    });
    return done.future();
}

void ClipboardController::endScreenshotTool() { deps_.screenshots.endCaptures(screenshotToolGrace); }

void ClipboardController::finishScreenshot(const std::filesystem::path& file, Completion<void> done) {
    std::error_code ignored;
    if (!file.empty()) std::filesystem::remove(file, ignored);
    if (onDidCapture_) onDidCapture_();
    isCapturingScreenshot_ = false;
    done.finish();
    std::function<void()> ended = std::move(screenshotEnded_);
    screenshotEnded_ = nullptr;
    ended();
}

}  // namespace tovra
