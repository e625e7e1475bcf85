/*
 * Maps each kind to its name and back; the reverse lookup compares against the forward switch, so
 * the names are spelled in one place.
 */
#include "detect/SecretKind.h"

namespace tovra {

std::string_view rawValue(SecretKind kind) {
    switch (kind) {
    case SecretKind::awsAccessKey: return "awsAccessKey";
    case SecretKind::githubToken: return "githubToken";
    case SecretKind::openAIKey: return "openAIKey";
    case SecretKind::slackToken: return "slackToken";
    case SecretKind::googleAPIKey: return "googleAPIKey";
    case SecretKind::jwt: return "jwt";
    case SecretKind::privateKeyPEM: return "privateKeyPEM";
    case SecretKind::creditCard: return "creditCard";
    case SecretKind::ssn: return "ssn";
    case SecretKind::otp: return "otp";
    case SecretKind::highEntropy: return "highEntropy";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "highEntropy";
}

std::optional<SecretKind> secretKindFromRawValue(std::string_view raw) {
    // A kind missing from allCases would have a name but never be found by it.
    for (SecretKind kind : SecretKinds::allCases) {
        if (rawValue(kind) == raw) return kind;
    }
    return std::nullopt;
}

}  // namespace tovra
