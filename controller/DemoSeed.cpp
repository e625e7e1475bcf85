// The sample clips of the throw-away demo vault.
#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <chrono>
#include <cmath>

#include "controller/ClipboardController.h"

namespace tovra {
namespace {

// Matches the exact, case-sensitive name. Any other name gives no identifier, and the draft then
// carries the application's name alone.
std::optional<std::string> bundleIDForApp(const std::string& app) {
    if (app == "Safari") return "com.apple.Safari";
    if (app == "Mail") return "com.apple.mail";
    if (app == "Terminal") return "com.apple.Terminal";
    if (app == "Xcode") return "com.apple.dt.Xcode";
    return std::nullopt;
}

}  // namespace

// Fills the vault one sample at a time, in list order, and pins the last. Each insert stands
// alone, so one that throws costs only its own sample.
void ClipboardController::seedDemo(Vault& vault) {
    const Timestamp now = deps_.clock.now();

    // Builds a clip with a single inline plain-text representation. Samples from Mail are dated
    // 86,400 seconds, one day, before the others, which all share the instant read once above.
    auto draft = [now](const std::string& text, ClipKind kind, const std::string& app) {
        std::vector<Representation> representations;
        representations.emplace_back(std::string(PasteAction::plainTextType),
                                     Payload::makeInline(Bytes(text.begin(), text.end())), 0);
        const Timestamp capturedAt = app == "Mail" ? now - std::chrono::seconds(86'400) : now;
        return ClipDraft(kind, std::move(representations), bundleIDForApp(app), app, capturedAt, false);
    };

    // The flag is set by hand for each sample and handed to the vault as it is; no detector runs
    // here. Every sample is built with a draft, which is why the loop below dereferences it
    // unchecked.
    struct Sample {
        std::optional<ClipDraft> draft;
        bool containedSecret;
    };
    std::vector<Sample> samples;
    samples.push_back({draft("Thanks for the thoughtful review \u2014 shipping the fix this afternoon.", ClipKind::text,
                             "Mail"),
                       false});
    // Without an encoded picture only this sample is left out; the text samples do not depend on
    // it.
    if (std::optional<Bytes> png = samplePNG()) {
        std::vector<Representation> representations;
        representations.emplace_back("public.png", Payload::makeBlob(std::move(*png)), 0);
        samples.push_back({ClipDraft(ClipKind::screenshot, std::move(representations), std::string("app.tovra"),
                                     std::string("Screenshot"), now, false),
                           false});
    }
    samples.push_back({draft("AKIAQW3RTZ8UV5XY2BND  # aws deploy key", ClipKind::text, "Terminal"), true});
    samples.push_back({draft("https://tovra.app/privacy", ClipKind::link, "Safari"), false});
    samples.push_back({draft("hello@example.com", ClipKind::email, "Mail"), false});
    samples.push_back({draft("#D9F69D", ClipKind::color, "Safari"), false});
    samples.push_back({draft("https://www.youtube.com/watch?v=aqz-KE-bpKQ", ClipKind::link, "Safari"), false});
    samples.push_back({draft("QFuture<SymmetricKey> unlock(QStringView reason);", ClipKind::code, "Xcode"), false});

    std::optional<std::int64_t> lastID;
    for (const Sample& sample : samples) {
        try {
            lastID = vault.insert(*sample.draft, sample.containedSecret, std::nullopt);
        } catch (...) {
            // Clearing the id matters when the last sample fails: nothing is pinned then, rather
            // than the sample before it.
            lastID.reset();  // skipped; the next sample follows
        }
    }
    if (lastID) {
        try {
            vault.setPinned(*lastID, true);
        } catch (...) {
            // An unpinned sample is no reason to fail the demo.
        }
    }
}

// Draws the picture in memory and returns its PNG bytes, or nothing when the image cannot be
// allocated or encoded.
std::optional<Bytes> ClipboardController::samplePNG() {
    constexpr int width = 360;
    constexpr int height = 220;
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    {
        // A 45-degree gradient from the lower left to the upper right corner.
        const QPointF center(width / 2.0, height / 2.0);
        // Half the gradient's length is the distance from the center to a corner, measured along
        // the diagonal direction: (180 + 110) * 0.7071 is about 205. The end colors therefore land
        // exactly on the two corners. The direction's y is negative because y grows downwards in
        // an image.
        const double halfLength = (width / 2.0 + height / 2.0) * std::sqrt(0.5);
        const QPointF direction(std::sqrt(0.5), -std::sqrt(0.5));
        QLinearGradient gradient(center - direction * halfLength, center + direction * halfLength);
        gradient.setColorAt(0.0, QColor::fromRgbF(0.09f, 0.78f, 0.60f, 1.0f));
        gradient.setColorAt(1.0, QColor::fromRgbF(0.05f, 0.20f, 0.34f, 1.0f));
        // The painter lives only in this block, so it has finished with the image before the image
        // is saved.
        QPainter painter(&image);
        painter.fillRect(QRectF(0, 0, width, height), gradient);
    }
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || encoded.isEmpty()) return std::nullopt;
    return Bytes(encoded.begin(), encoded.end());
}

}  // namespace tovra
