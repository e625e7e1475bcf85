// Application icons from desktop entries and the icon theme, read safely off the main thread.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QThreadPool>

#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>

#include "tests/support/TempDir.h"
#include "ui/clip/AppIconCache.h"
#include "ui/clip/AppIconSource.h"
#include "ui/clip/DesktopAppIconSource.h"

namespace tovra::test {
namespace {

namespace fs = std::filesystem;

class AppIconTest : public ::testing::Test {
protected:
    AppIconTest() {
        fs::create_directories(share() / "applications" / "sub");
        fs::create_directories(share() / "icons" / "hicolor" / "48x48" / "apps");
        picture(share() / "icons" / "hicolor" / "48x48" / "apps" / "painter.png", Qt::red);
        picture(dir / "absolute.png", Qt::blue);
    }
    fs::path share() const { return dir / "share"; }
    static void picture(const fs::path& path, QColor color) {
        QImage image(48, 48, QImage::Format_ARGB32);
        image.fill(color);
        image.save(QString::fromStdString(path.string()), "PNG");
    }
    void entry(const std::string& file, const std::string& body) {
        std::ofstream(share() / "applications" / file) << "[Desktop Entry]\n" << body;
    }
    std::optional<QImage> lookup(std::optional<QString> id, std::optional<QString> name) {
        return source.lookup(id, name, 32);
    }
    static QColor colourOf(const std::optional<QImage>& image) { return image->pixelColor(image->width() / 2, image->height() / 2); }

    TempDir dir;
    DesktopAppIconSource source{IconTheme(QStringLiteral("none"), {QString::fromStdString((dir / "share").string())})};
};

TEST_F(AppIconTest, LookupOrderIdThenNameThenNamedFile) {
    entry("org.example.Editor.desktop", "Name=Editor\nIcon=" + (dir / "absolute.png").string() + "\n");
    entry("sub/painter-app.desktop", "Name=Painter\nIcon=painter\n");
    entry("Calculator.desktop", "Name=Sums\nIcon=painter\n");

    const auto byId = lookup(QStringLiteral("org.example.Editor"), QStringLiteral("Painter"));
    ASSERT_TRUE(byId.has_value());
    EXPECT_EQ(colourOf(byId), QColor(Qt::blue)) << "the id's own entry wins over the name";
    const auto byName = lookup(QStringLiteral("org.unknown.App"), QStringLiteral("Painter"));
    ASSERT_TRUE(byName.has_value()) << "an unknown id falls back to the entry whose Name= matches";
    EXPECT_EQ(colourOf(byName), QColor(Qt::red));
    EXPECT_EQ(byName->size(), QSize(32, 32));
    EXPECT_TRUE(lookup(std::nullopt, QStringLiteral("Calculator")).has_value()) << "<name>.desktop";
    EXPECT_FALSE(lookup(std::nullopt, QStringLiteral("Nothing")).has_value());
}

TEST_F(AppIconTest, UnsafeNamesAndFilesAreRefused) {
    entry("Calculator.desktop", "Icon=painter\n");
    for (const char* name : {"../applications/Calculator", "sub/Calculator", "", ".."}) {
        EXPECT_FALSE(lookup(std::nullopt, QString::fromUtf8(name)).has_value()) << name;
    }
    // A FIFO never blocks the reader; an oversized entry is not read.
    ASSERT_EQ(::mkfifo((share() / "applications" / "Pipe.desktop").c_str(), 0600), 0);
    EXPECT_FALSE(lookup(QStringLiteral("Pipe"), std::nullopt).has_value());
    entry("Big.desktop", "Icon=painter\n" + std::string(DesktopAppIconSource::maxDesktopFileBytes, '#'));
    EXPECT_FALSE(lookup(QStringLiteral("Big"), std::nullopt).has_value());
    entry("Odd.desktop", "Icon=../../../../absolute\n");
    EXPECT_FALSE(lookup(QStringLiteral("Odd"), std::nullopt).has_value()) << "an icon name cannot climb out";
}

// The entries are read once and again only when a folder of them changed: a clip whose
// application has no icon asks each time it is drawn.
TEST_F(AppIconTest, EntriesAreReadAgainOnlyAfterTheirFoldersChanged) {
    const fs::path later = dir / "later";  // a data folder with no applications yet
    DesktopAppIconSource twoFolders{IconTheme(QStringLiteral("none"), {QString::fromStdString(share().string()),
                                                                      QString::fromStdString(later.string())})};
    const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const auto settle = [&] {
        for (const fs::path& folder : {share() / "applications", share() / "applications" / "sub"})
            fs::last_write_time(folder, anHourAgo);
    };
    const auto colour = [&](const char* id) {
        const auto image = twoFolders.lookup(QString::fromUtf8(id), std::nullopt, 32);
        return image ? colourOf(image) : QColor();
    };
    entry("Tool.desktop", "Name=Tool\nIcon=painter\n");
    settle();
    EXPECT_EQ(colour("Tool"), QColor(Qt::red));
    EXPECT_EQ(colour("Missing"), QColor());

    // Rewritten in place: its folder keeps its time, and the entries are not read again.
    entry("Tool.desktop", "Name=Tool\nIcon=" + (dir / "absolute.png").string() + "\n");
    settle();
    EXPECT_EQ(colour("Tool"), QColor(Qt::red));

    // A new entry in a subfolder changes that folder: everything is read again.
    entry("sub/newcomer.desktop", "Name=Newcomer\nIcon=painter\n");
    EXPECT_TRUE(twoFolders.lookup(std::nullopt, QStringLiteral("Newcomer"), 32).has_value());
    EXPECT_EQ(colour("Tool"), QColor(Qt::blue));
    EXPECT_EQ(colour("newcomer"), QColor()) << "a desktop id names an entry directly in a folder";

    // A folder that was missing and now holds entries.
    fs::create_directories(later / "applications");
    std::ofstream(later / "applications" / "Missing.desktop") << "[Desktop Entry]\nIcon=painter\n";
    EXPECT_EQ(colour("Missing"), QColor(Qt::red));
}

TEST_F(AppIconTest, CacheKeysAndMissesAreNotRemembered) {
    EXPECT_EQ(AppIconCache::cacheKey(QString(), QStringLiteral("Name")), QString());
    EXPECT_EQ(AppIconCache::cacheKey(std::nullopt, QStringLiteral("Name")), QStringLiteral("Name"));
    EXPECT_EQ(AppIconCache::cacheKey(std::nullopt, std::nullopt), QStringLiteral("unknown"));

    QThreadPool pool;
    AppIconCache cache(source, pool);
    const auto settle = [&] {
        pool.waitForDone();
        QTest::qWait(50);
    };
    EXPECT_FALSE(cache.icon(QStringLiteral("org.example.Late"), std::nullopt).has_value());
    settle();
    EXPECT_FALSE(cache.icon(QStringLiteral("org.example.Late"), std::nullopt).has_value());
    settle();
    // The application is installed now: the miss was not remembered, so it is found.
    entry("org.example.Late.desktop", "Icon=painter\n");
    QString found;
    QObject::connect(&cache, &AppIconCache::iconFound, [&](const QString& key) { found = key; });
    EXPECT_FALSE(cache.icon(QStringLiteral("org.example.Late"), std::nullopt).has_value()) << "looked up in the background";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !found.isEmpty(); }, 5000));
    EXPECT_EQ(found, QStringLiteral("org.example.Late"));
    EXPECT_TRUE(cache.icon(QStringLiteral("org.example.Late"), QStringLiteral("Other")).has_value());
}

// A cache going away waits for the lookup on its way: its owner may destroy the source right
// after it (a pool declared before the source outlives it, and runs the lookup still).
TEST(AppIconCacheTest, GoingAwayWaitsForTheLookupsOnTheirWay) {
    struct SlowSource final : AppIconSource {
        mutable std::atomic<bool> started = false, finished = false;
        std::optional<QImage> lookup(const std::optional<QString>&, const std::optional<QString>&, int) const override {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            finished = true;
            return QImage(4, 4, QImage::Format_ARGB32);
        }
    };
    QThreadPool pool;
    SlowSource source;
    {
        AppIconCache cache(source, pool);
        EXPECT_FALSE(cache.icon(QStringLiteral("org.example.Slow"), std::nullopt).has_value());
        ASSERT_TRUE(QTest::qWaitFor([&] { return source.started.load(); }, 5000));
    }
    EXPECT_TRUE(source.finished) << "the lookup would read a destroyed source";
    pool.waitForDone();
}

// The rows of a list drawn while a lookup runs ask for their icons: each is looked up once,
// all of them in one lookup after the running one, and a miss is asked again later.
TEST(AppIconCacheTest, KeysAskedDuringALookupAreLookedUpTogetherAfterIt) {
    struct GatedSource final : AppIconSource {
        mutable std::mutex mutex;
        mutable std::vector<QString> asked;
        std::atomic<bool> open = false;
        std::optional<QImage> lookup(const std::optional<QString>& id, const std::optional<QString>&, int) const override {
            while (!open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::lock_guard lock(mutex);
            asked.push_back(id.value_or(QString()));
            if (*id == QStringLiteral("missing")) return std::nullopt;
            QImage found(4, 4, QImage::Format_ARGB32);
            found.fill(Qt::green);
            return found;
        }
    };
    QThreadPool pool;
    GatedSource source;
    AppIconCache cache(source, pool);
    QStringList found;
    QObject::connect(&cache, &AppIconCache::iconFound, [&](const QString& key) { found << key; });
    for (const char* id : {"first", "second", "missing", "second", "third", "missing"})
        EXPECT_FALSE(cache.icon(QString::fromUtf8(id), std::nullopt).has_value()) << id;
    source.open = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return found.size() == 3; }, 5000));
    pool.waitForDone();
    QTest::qWait(20);
    {
        std::lock_guard lock(source.mutex);
        EXPECT_EQ(source.asked, (std::vector<QString>{"first", "second", "missing", "third"}));
    }
    EXPECT_EQ(found, (QStringList{"first", "second", "third"}));
    EXPECT_TRUE(cache.icon(QStringLiteral("third"), std::nullopt).has_value());
    EXPECT_FALSE(cache.icon(QStringLiteral("missing"), std::nullopt).has_value());
    pool.waitForDone();
    QTest::qWait(20);
    std::lock_guard lock(source.mutex);
    EXPECT_EQ(source.asked.size(), 5u) << "a miss is not remembered: asked again, it is looked up again";
}

}  // namespace
}  // namespace tovra::test
