// The real program on a large vault whose newest clips hold secrets: searches typed as fast as
// a hand can in the library and in the gallery start many reads at once, each masking the
// secrets of its first screenful, and a SIGTERM right after them still ends the program at
// once and cleanly. The program, the tray host and the typing are ended with the test.
#include <gtest/gtest.h>

#include <signal.h>

#include <QElapsedTimer>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "bench/vault/VaultCorpus.h"
#include "tests/app_e2e/TrayProgramFixture.h"
#include "tests/support/qt/ProgramTrace.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;
using test::runTool;
using test::waitUntil;
using test::windowShown;

const QString kLibrary = QStringLiteral("Tovra Library");
const QString kGallery = QStringLiteral("Tovra Gallery");

// Writes payload files without waiting for the disk: the vault is seeded for one test only.
class QuickBlobWriter final : public BlobFileWriter {
public:
    void write(const fs::path& destination, const Bytes& contents) override {
        const int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) throw fs::filesystem_error("cannot create blob file", destination, std::error_code(errno, std::generic_category()));
        std::size_t done = 0;
        while (done < contents.size()) {
            const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }
};

class QuitUnderLoad : public test::TrayProgramFixture {
protected:
    // A vault as a first run makes it, with `count` clips of the benchmarks' corpus, every
    // fourth of the newest ones a note that holds an access key (stored as a secret-bearing
    // clip, so every list masks its preview by reading its text).
    void seedVault(int count) {
        VaultKeyManager keys(std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
                             std::make_shared<FileSecretStore>(home.vaultFolder() / "keys"));
        Vault vault(home.vaultFolder(), keys.firstRunCreateVault(false).get(), std::make_shared<QuickBlobWriter>());
        bench::VaultCorpus corpus(7);
        Timestamp at = Timestamp{} + std::chrono::hours(470'000);
        for (int i = 0; i < count; ++i) {
            at += std::chrono::seconds(30);
            if (i >= count - 2'000 && i % 4 == 0) {
                const std::string text = "the deploy note " + std::to_string(i) + " for the staging host uses AKIAQW3RTZ8UV5XY" +
                                         std::to_string(1000 + i % 9000) + " and the token to an api";
                vault.insert(ClipDraft(ClipKind::text,
                                       {Representation("public.utf8-plain-text",
                                                       Payload::classify(Bytes(text.begin(), text.end())), 0)},
                                       "org.gnome.TextEditor", "Text Editor", at, false),
                             true, std::nullopt);
                continue;
            }
            vault.insert(corpus.next(at), false, std::nullopt);
        }
        vault.dbPool()->writeWithoutTransaction([](Connection& db) { db.execute("PRAGMA wal_checkpoint(TRUNCATE)"); });
    }

    // The buttons the trace saw, to tell why one was not found.
    static QString tracedButtons(test::ChildProcess& tovra) {
        QStringList seen;
        for (const QString& line : QString::fromUtf8(tovra.standardError()).split(QLatin1Char('\n')))
            if (line.contains(QLatin1String("geometry begin")) || line.contains(QLatin1String("geometry button"))) seen << line;
        return seen.mid(std::max<qsizetype>(0, seen.size() - 40)).join(QLatin1Char('\n'));
    }

    static void type(const QString& text) { runTool("xdotool", {"type", "--delay", "2", text}); }
};

TEST_F(QuitUnderLoad, ATermSignalEndsTheProgramRightAfterFastSearchesOverSecrets) {
    seedVault(60'000);
    home.writeSettings(test::kOnboarded);
    startTrayHost();
    std::unique_ptr<test::ChildProcess> tovra = startCapturing();
    test::ProgramTrace trace(*tovra, kDeadline);

    // The library, from the popover's footer, its search typed into at 2 ms a key.
    ASSERT_TRUE(openPopover().has_value()) << tovra->standardError().right(3000).toStdString();
    const std::optional<QRect> link = trace.waitFor(QStringLiteral("Tovra"), QStringLiteral("button"), QStringLiteral("Library — Open the full library"));
    ASSERT_TRUE(link.has_value()) << "no Library link in the popover:\n" << tracedButtons(*tovra).toStdString();
    click(link->center());
    ASSERT_TRUE(waitUntil([] { return windowShown(kLibrary); }, kDeadline)) << tovra->standardError().right(3000).toStdString();
    const std::optional<QRect> search = trace.waitFor(kLibrary, QStringLiteral("field"), QStringLiteral("LibrarySearch"));
    ASSERT_TRUE(search.has_value()) << "no search field in the library";
    click(search->center());
    type(QStringLiteral("the deploy note for the staging host"));

    // The gallery, whose search takes the typing once it shows.
    runTool("xdotool", {"key", "--clearmodifiers", "alt+super+v"});
    ASSERT_TRUE(waitUntil([] { return windowShown(kGallery); }, kDeadline)) << tovra->standardError().right(3000).toStdString();
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const test::TracedPart& part : trace.controls(QStringLiteral("gallery")))
                if (part.kind == QStringLiteral("QLineEdit")) return true;
            return false;
        },
        kDeadline));
    type(QStringLiteral("the token to an api the deploy"));

    QElapsedTimer ending;
    ending.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(tovra->pid()), SIGTERM), 0);
    ASSERT_TRUE(waitUntil([&] { return tovra->finished(); }, std::chrono::seconds(10)))
        << "tovra was still running 10 s after SIGTERM";
    EXPECT_LT(ending.elapsed(), 10'000);
    EXPECT_EQ(tovra->process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tovra->process().exitCode(), 0) << tovra->standardError().right(3000).toStdString();
}

}  // namespace
}  // namespace tovra
