// After "Lock vault now" nothing the user copied stays in the program's memory: a core dump of
// the locked program (gcore, as anyone with the user's rights can take one) holds no copy of a
// copied access key, a token or a plain text, in UTF-8 or UTF-16, although the launcher, the
// gallery, the library and the popover all showed and searched them before the lock. The
// program, the tray host and the copies are ended with the test.
#include <gtest/gtest.h>

#include <QByteArrayView>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "tests/app_e2e/TrayProgramFixture.h"
#include "tests/support/qt/ProgramTrace.h"

namespace tovra {
namespace {

using test::runTool;
using test::waitUntil;
using test::windowShown;

using test::kGallery;
using test::kLauncher;
using test::kLibrary;
using test::kPopover;

// `count` characters of `alphabet`, drawn anew for every run: no copy of them exists anywhere
// but where the copy put it.
QString drawn(const char* alphabet, int count) {
    const QString letters = QString::fromLatin1(alphabet);
    QString text;
    for (int i = 0; i < count; ++i) text += letters.at(QRandomGenerator::global()->bounded(letters.size()));
    return text;
}

// How often `text` occurs in `bytes` as UTF-8 and as UTF-16.
std::pair<qsizetype, qsizetype> occurrences(QByteArrayView bytes, const QString& text) {
    const auto count = [&](QByteArrayView needle) {
        qsizetype found = 0;
        for (qsizetype at = bytes.indexOf(needle); at >= 0; at = bytes.indexOf(needle, at + 1)) ++found;
        return found;
    };
    const QByteArray utf8 = text.toUtf8();
    const QByteArrayView utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return {count(utf8), count(utf16)};
}

class LockedMemory : public test::TrayProgramFixture {
protected:
    static void type(const QString& text) { runTool("xdotool", {"type", "--delay", "30", text}); }

    // The newest frame of the gallery's controls holds its search field.
    bool galleryShowsSearch(test::ProgramTrace& trace) {
        for (const test::TracedPart& part : trace.controls(QStringLiteral("gallery")))
            if (part.kind == QStringLiteral("QLineEdit")) return true;
        return false;
    }

    // A core dump of the running program in `folder`; empty when it could not be taken.
    static QString coreDump(test::ChildProcess& program, const std::filesystem::path& folder, QString& why) {
        const QString prefix = QString::fromStdString((folder / "core").string());
        const QByteArray said = runTool("gcore", {"-o", prefix, QString::number(program.pid())});
        const QString core = prefix + QLatin1Char('.') + QString::number(program.pid());
        if (!QFile::exists(core)) why = QString::fromUtf8(said);
        return QFile::exists(core) ? core : QString();
    }
};

TEST_F(LockedMemory, ALockedProgramHoldsNoCopyOfWhatWasCopied) {
    if (QStandardPaths::findExecutable(QStringLiteral("gcore")).isEmpty()) FAIL() << "gcore (gdb) is not installed";
    const std::map<std::string, QString> copied{
        {"access key", QStringLiteral("AKIA") + drawn("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567", 16)},
        {"token", QStringLiteral("ghp_") + drawn("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 36)},
        {"plain text", QStringLiteral("quokka meadow ") + drawn("abcdefghijklmnopqrstuvwxyz", 12)},
    };
    home.writeSettings(test::kOnboarded);
    ASSERT_NO_FATAL_FAILURE(startTrayHost());
    std::unique_ptr<test::ChildProcess> tovra = startCapturing();
    test::ProgramTrace trace(*tovra, kDeadline);
    for (const auto& [what, text] : copied) ASSERT_NO_FATAL_FAILURE(copyAndWaitForSave(*tovra, text.toUtf8()));

    // The launcher searches for the key.
    qsizetype from = trace.mark();
    runTool("xdotool", {"key", "--clearmodifiers", "shift+super+v"});
    ASSERT_TRUE(trace.waitForLine("launcher", [](const test::TraceLine& line) { return line.rest.startsWith("keyboard "); },
                                  from))
        << "the launcher never held the keyboard";
    type(QStringLiteral("AKIA"));
    ASSERT_TRUE(trace.waitForLine("launcher", [](const test::TraceLine& line) {
        return line.words().value(0) == "list" && line.value("chars") == "4";
    }, from)) << "the launcher never answered its search";
    keys({"Escape"});
    ASSERT_TRUE(waitUntil([] { return !windowShown(kLauncher); }, kDeadline));

    // The gallery searches for the plain text.
    runTool("xdotool", {"key", "--clearmodifiers", "alt+super+v"});
    ASSERT_TRUE(waitUntil([&] { return galleryShowsSearch(trace); }, kDeadline)) << "no gallery";
    from = trace.mark();
    type(QStringLiteral("quokka"));
    ASSERT_TRUE(trace.waitForFrame(QStringLiteral("control"), QStringLiteral("gallery"),
                                   [](const std::vector<test::TracedPart>& parts) { return !parts.empty(); }, from))
        << "the gallery never showed its search's answer";
    keys({"Escape"});
    ASSERT_TRUE(waitUntil([] { return !windowShown(kGallery); }, kDeadline));

    // The library lists them, from the popover's footer.
    ASSERT_TRUE(openPopover().has_value());
    const std::optional<QRect> library = trace.waitFor(kPopover, QStringLiteral("button"), QStringLiteral("Library — Open the full library"));
    ASSERT_TRUE(library.has_value()) << "no Library link in the popover";
    click(library->center());
    ASSERT_TRUE(waitUntil([] { return windowShown(kLibrary); }, kDeadline));
    ASSERT_TRUE(waitUntil(
        [&] {
            return trace.items(kLibrary, QStringLiteral("LibraryList")).size() >= copied.size() ||
                   trace.items(kLibrary, QStringLiteral("LibraryGrid")).size() >= copied.size();
        },
        kDeadline))
        << "the library never listed the copies";

    // Locked from the popover, which stays open until Escape.
    ASSERT_TRUE(openPopover().has_value());
    const std::optional<QRect> lock = trace.waitFor(kPopover, QStringLiteral("button"), QStringLiteral("Lock vault now"));
    ASSERT_TRUE(lock.has_value()) << "no lock button in the popover";
    from = trace.mark();
    click(lock->center());
    ASSERT_TRUE(waitUntil([&] { return trace.texts(kLibrary, QStringLiteral("lockedTitle")) == QStringList{"Vault locked"}; },
                          kDeadline))
        << "the library never showed the locked vault";
    keys({"Escape"});
    ASSERT_TRUE(trace.waitForLine("state", [](const test::TraceLine& line) { return line.rest.startsWith("memory released "); },
                                  from))
        << "the program never gave its memory back after the lock";

    QString why;
    const QString core = coreDump(*tovra, home.temporaryFolder(), why);
    if (core.isEmpty()) GTEST_SKIP() << "this machine refuses a core dump of another process: " << why.toStdString();
    QFile file(core);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const uchar* mapped = file.map(0, file.size());
    ASSERT_NE(mapped, nullptr);
    const QByteArrayView bytes(reinterpret_cast<const char*>(mapped), file.size());
    for (const auto& [what, text] : copied) {
        const auto [utf8, utf16] = occurrences(bytes, text);
        EXPECT_EQ(utf8, 0) << what << " in UTF-8";
        EXPECT_EQ(utf16, 0) << what << " in UTF-16";
    }
    file.unmap(const_cast<uchar*>(mapped));
    file.close();
    QFile::remove(core);
}

}  // namespace
}  // namespace tovra
