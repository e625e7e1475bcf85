// Screenshot capture: the desktop's screenshot tool picks a region, the picture is stored as
// a clip of the program itself.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

#include "controller/ClipboardController.h"
#include "controller/ToastCenter.h"
#include "core/PrivateTemporaryFolder.h"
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

constexpr std::string_view kShotFolderPrefix = "tovra-shot-";
constexpr std::string_view kShotFileName = "shot.png";

// "tovra-shot-<UUID in capitals>.png", as earlier versions named the picture.
bool isEarlierShotName(std::string_view name) {
    constexpr std::size_t uuidLength = 36;
    constexpr std::string_view suffix = ".png";
    if (name.size() != kShotFolderPrefix.size() + uuidLength + suffix.size() || !name.starts_with(kShotFolderPrefix) ||
        !name.ends_with(suffix)) {
        return false;
    }
    const std::string_view uuid = name.substr(kShotFolderPrefix.size(), uuidLength);
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        const char c = uuid[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if ((i == 8 || i == 13 || i == 18 || i == 23) ? c != '-' : !hex) return false;
    }
    return true;
}

bool isOwnRegularFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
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
            finishScreenshot(done);
            return;
        }
        const std::filesystem::path temporary = deps_.temporaryDirectory;
        ScreenshotTool* tool = &deps_.screenshots;
        struct Taken {
            std::optional<Bytes> picture;
            std::optional<std::string> failure;  // the tool failed (not a cancel): why
        };
        // The tool runs as long as the user takes to choose: never on the main thread.
        runInBackground(
            pools_.userInitiated, this,
            [tool, temporary]() -> Taken {
                // The picture shows the screen: in a folder only this user can read, gone
                // as soon as its bytes are read (a stopped process's is swept at unlock).
                std::optional<PrivateTemporaryFolder> folder;
                try {
                    folder.emplace(temporary, kShotFolderPrefix);
                } catch (const std::filesystem::filesystem_error& error) {
                    return {std::nullopt, error.code().message()};
                }
                const std::filesystem::path file = folder->path() / kShotFileName;
                const ScreenshotToolRun run = tool->capture(file);
                if (run.outcome == ScreenshotToolRun::Outcome::finished) return {readPicture(file), {}};
                if (run.outcome == ScreenshotToolRun::Outcome::failed) return {std::nullopt, run.problem};
                return {};
            },
            [this, vault, done](Attempt<Taken> taken) {
                if (!taken.value || !taken.value->picture) {
                    // A cancel says nothing; a tool that failed says why, or the user would
                    // wait for a picture that never comes.
                    if (taken.value && taken.value->failure) {
                        QString message = QStringLiteral("Couldn\u2019t take screenshot");
                        if (!taken.value->failure->empty())
                            message += QStringLiteral(" \u2014 ") + QString::fromStdString(*taken.value->failure);
                        deps_.toasts.show(message, ToastSymbol::failure);
                    }
                    finishScreenshot(done);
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
                                [this, done](Attempt<std::monostate> stored) {
                                    refresh().then(this, [this, done, stored] {
                                        // Saying "saved" for a picture that was not stored would lose it
                                        // silently; after a wipe the picture is gone with the rest.
                                        if (isWiping()) {
                                            finishScreenshot(done);
                                            return;
                                        }
                                        if (stored.succeeded()) {
                                            deps_.toasts.show(QStringLiteral("Screenshot saved"),
                                                              QStringLiteral("camera.fill"));
                                        } else {
                                            deps_.toasts.show(QStringLiteral("Couldn\u2019t save screenshot"),
                                                              ToastSymbol::failure);
                                        }
                                        finishScreenshot(done);
                                    });
                                });
            });
    });
    return done.future();
}

void ClipboardController::endScreenshotTool() { deps_.screenshots.endCaptures(screenshotToolGrace); }

void ClipboardController::removeStaleScreenshots(const std::filesystem::path& temporaryDirectory) {
    PrivateTemporaryFolder::removeStale(temporaryDirectory, kShotFolderPrefix, {kShotFileName});
    // Earlier versions wrote the picture straight into the temporary folder, readable by all.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temporaryDirectory, error)) {
        if (isEarlierShotName(entry.path().filename().string()) && isOwnRegularFile(entry.path())) {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

void ClipboardController::finishScreenshot(Completion<void> done) {
    if (onDidCapture_) onDidCapture_();
    isCapturingScreenshot_ = false;
    done.finish();
    std::function<void()> ended = std::move(screenshotEnded_);
    screenshotEnded_ = nullptr;
    ended();
}

}  // namespace tovra
