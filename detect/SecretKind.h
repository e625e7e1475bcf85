#pragma once
#include <array>
#include <optional>
#include <string_view>

namespace tovra {

// What the secret detector found. The raw value is the case name; the order is the
// order of every list built from the kinds.
enum class SecretKind {
    awsAccessKey,
    githubToken,
    openAIKey,
    slackToken,
    googleAPIKey,
    jwt,
    privateKeyPEM,
    creditCard,
    ssn,
    otp,
    highEntropy,
};

namespace SecretKinds {
inline constexpr std::array<SecretKind, 11> allCases{
    SecretKind::awsAccessKey, SecretKind::githubToken,   SecretKind::openAIKey,
    SecretKind::slackToken,   SecretKind::googleAPIKey,  SecretKind::jwt,
    SecretKind::privateKeyPEM, SecretKind::creditCard,   SecretKind::ssn,
    SecretKind::otp,          SecretKind::highEntropy};
}  // namespace SecretKinds

std::string_view rawValue(SecretKind kind);
// Exact, case-sensitive match of one of the eleven raw values; anything else is absent.
std::optional<SecretKind> secretKindFromRawValue(std::string_view raw);

}  // namespace tovra
