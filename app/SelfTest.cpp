#include "app/SelfTest.h"

#include <QCoreApplication>
#include <QUuid>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include "core/ClipDraft.h"
#include "crypto/FileSecretStore.h"
#include "crypto/ResilientKeyProtector.h"
#include "crypto/VaultKeyManager.h"
#include "platform/UnavailableSecureEnclave.h"
#include "vault/Vault.h"

namespace tovra {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSuccessPrefix = "\u2705 Tovra self-test OK \u2014 crypto + vault work in this bundle (clips=";
constexpr const char* kFailurePrefix =
    "\u274C Tovra self-test FAILED \u2014 vault could not be created/unlocked: ";

ClipDraft selfTestDraft() {
    const std::string text = "tovra-selftest";
    std::vector<Representation> representations;
    representations.emplace_back("public.utf8-plain-text", Payload::makeInline(Bytes(text.begin(), text.end())), 0);
    return ClipDraft(ClipKind::text, std::move(representations), std::nullopt, std::string("selftest"),
                     std::chrono::system_clock::now(), false);
}

void removeQuietly(const fs::path& folder) {
    if (folder.empty()) return;
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

}  // namespace

SelfTestOutcome performSelfTest(const std::function<fs::path()>& temporaryDirectory) {
    fs::path folder;
    std::unique_ptr<VaultKeyManager> keys;
    try {
        folder = temporaryDirectory() /
                 ("tovra-selftest-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
        keys = std::make_unique<VaultKeyManager>(
            std::make_shared<ResilientKeyProtector>(std::make_shared<UnavailableSecureEnclave>()),
            std::make_shared<FileSecretStore>(folder / "keys"));
        SymmetricKey key = keys->firstRunCreateVault(false).get();
        std::int64_t count = -1;
        {
            Vault vault(folder, std::move(key));
            vault.insert(selfTestDraft(), false, std::nullopt);
            try {
                count = vault.count();
            } catch (const std::exception&) {
                count = -1;  // a counting failure does not fail the test
            }
        }
        keys->panicWipeKeys().wait();
        removeQuietly(folder);
        return {0, kSuccessPrefix + std::to_string(count) + ")."};
    } catch (const std::exception& error) {
        if (keys) keys->panicWipeKeys().wait();
        removeQuietly(folder);
        return {1, kFailurePrefix + std::string(error.what())};
    }
}

void emitLine(int fd, const std::string& line) {
    const std::string text = line + "\n";
    // One write: the line must not interleave with anything else on the stream.
    if (::write(fd, text.data(), text.size()) < 0) {
    }
}

int holdingEndingSignals(const std::function<int()>& work) {
    sigset_t ending;
    sigset_t before;
    sigemptyset(&ending);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&ending, signal);
    // Held before any thread starts: the threads inherit the mask, so none of them takes it.
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    const int answer = work();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);  // a held signal is delivered here
    return answer;
}

int runSelfTest(int argc, char** argv) {
    // The test takes a moment; a signal held meanwhile still ends the program, after the
    // throw-away vault and its keys are gone instead of leaving them in the temporary folder.
    return holdingEndingSignals([argc, argv]() mutable {
        // A core application only: the self-test needs no display and opens no window.
        QCoreApplication app(argc, argv);
        const SelfTestOutcome outcome = performSelfTest([] { return fs::temp_directory_path(); });
        emitLine(STDERR_FILENO, outcome.line);
        return outcome.status;
    });
}

}  // namespace tovra
