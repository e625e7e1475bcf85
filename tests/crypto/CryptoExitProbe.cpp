// Usage: tovra_crypto_exit_probe [tuned]
//
// Uses the cryptography library on a thread of its own and exits; prints "cleaned up" when
// the library's own clean-up ran at exit. With "tuned" the library is first set up as the
// program sets it up.
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstring>
#include <thread>

#include "crypto/CryptoLibraryTuning.h"

namespace {
void noteCleanUp() { std::fputs("cleaned up\n", stdout); }
}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "tuned") == 0) tovra::tuneCryptoLibrary();
    OPENSSL_atexit(noteCleanUp);
    std::thread([] {
        unsigned char bytes[16];
        RAND_bytes(bytes, sizeof bytes);  // state of this thread's own
    }).join();
    std::fflush(stdout);
    return 0;
}
