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

// What follows "Unlock failed: " when the vault's files did not open under its key. A
// DatabaseError's own description is the library's code and words, so each fault of the file
// or its disk gets a sentence; any other error keeps its `description`. Any thread.
std::string vaultOpenFailureText(const std::exception_ptr& error, const std::string& description);

// What follows "Couldn't save clip — " when a store failed: for a DatabaseError what it says
// of the file or its disk, in a few lower-case words; any other error keeps its `what()`.
std::string storeFailureText(const std::exception& error);

// The text ending in a full stop, so another sentence can follow it.
std::string asSentence(std::string text);

}  // namespace tovra
