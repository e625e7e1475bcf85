#pragma once
#include <exception>
#include <string>

namespace tovra {

// The key operation an unlock was in when it failed: the same error means different things
// (a wrong recovery passphrase and an unreadable key file both fail to unwrap).
enum class UnlockStep { storedKey, recoveryPassphrase, firstRun };

// What follows "Unlock failed: ". A CryptoError's own description names only its domain and
// case number, so each case gets a sentence a user can act on; any other error keeps its
// `description`. Any thread.
std::string unlockFailureText(const std::exception_ptr& error, const std::string& description, UnlockStep step);

// The text ending in a full stop, so another sentence can follow it.
std::string asSentence(std::string text);

}  // namespace tovra
