#include "crypto/CryptoLibraryTuning.h"

#include <openssl/crypto.h>

namespace tovra {

void tuneCryptoLibrary() {
    // Honoured by the first initialisation only; a later one leaves the exit handler in place.
    (void)OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

}  // namespace tovra
