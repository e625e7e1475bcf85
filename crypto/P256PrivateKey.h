#pragma once
// The software P-256 key-agreement private key.
#include <memory>

#include "crypto/ECDHPrivateKey.h"

struct evp_pkey_st;

namespace tovra {

class P256PrivateKey final : public ECDHPrivateKey {
public:
    static constexpr std::size_t rawSize = 32;

    // A fresh key from the system's CSPRNG.
    static P256PrivateKey generate();
    // The 32-byte big-endian private scalar. A size other than 32, zero, or a scalar not
    // below the group order throws CryptoPlatformError.
    static P256PrivateKey fromRawRepresentation(const Bytes& raw);

    // The private scalar in the clear; the caller owns (and should wipe) the copy.
    Bytes rawRepresentation() const;
    P256PublicKey publicKey() const override { return publicKey_; }
    SymmetricKey sharedSecretFromKeyAgreement(const P256PublicKey& peer) const override;

private:
    P256PrivateKey(std::shared_ptr<evp_pkey_st> key, P256PublicKey publicKey);
    std::shared_ptr<evp_pkey_st> key_;  // immutable once built, so copies may share it
    P256PublicKey publicKey_;
};

}  // namespace tovra
