#pragma once
#include <QString>

namespace tovra {

// The Security tab's rules and texts.
namespace SecurityPresenter {

// User-perceived characters (extended grapheme clusters).
qsizetype graphemeCount(const QString& text);
// Canonically equivalent (NFC/NFD forms of one text), case-sensitive, untrimmed.
bool canonicallyEqual(const QString& a, const QString& b);
// The two passphrases match and the first has at least 8 user-perceived characters.
bool passphraseAcceptable(const QString& passphrase, const QString& confirm);

inline constexpr int minimumLength = 8;

inline constexpr const char* unlockingHeader = "Unlocking";
// The requirement the toggle switches is user presence at unlock; only a hardware-backed
// key can demand it, which this computer may not have.
inline constexpr const char* requireToggle = "Require user presence to unlock";
inline constexpr const char* requireCaption =
    "Off by default \u2014 Tovra unlocks silently and stays encrypted at rest, device-only. Turn this on if you "
    "want your presence confirmed each time the vault unlocks; this needs a hardware-backed key.";
// Under the toggle when no key here can ask for presence: why it cannot be turned on.
inline constexpr const char* requireUnavailableNote =
    "Not available on this computer: it has no hardware-backed key that could ask for your presence.";
// The toggle can be used while no change is running and, with the vault open, either a key
// here can ask for presence or the requirement is on (so it can still be turned off); with the
// vault locked, only to turn off a requirement no key here can meet.
bool requireToggleEnabled(bool unlocked, bool changing, bool canRequire, bool required);
inline constexpr const char* requireOnMessage = "User presence will be required on next unlock.";
inline constexpr const char* requireOffMessage = "Vault now unlocks without a prompt.";
inline constexpr const char* requireFailedMessage =
    "Couldn\u2019t change. Unlock your vault and check that hardware-backed authentication is available.";

inline constexpr const char* recoveryUnlockHeader = "Unlock with recovery passphrase";
inline constexpr const char* recoveryUnlockPlaceholder = "Existing recovery passphrase";
inline constexpr const char* unlockTitle = "Unlock vault";
inline constexpr const char* unlockingTitle = "Unlocking\u2026";

inline constexpr const char* recoveryHeader = "Recovery passphrase";
inline constexpr const char* recoveryCaption =
    "An optional passphrase for unlocking this vault if its usual key is unavailable. Keep it safe: recovery still "
    "needs this computer\u2019s vault and recovery key files.";
inline constexpr const char* passphrasePlaceholder = "Passphrase (\u2265 8 characters)";
inline constexpr const char* confirmPlaceholder = "Confirm";
inline constexpr const char* setTitle = "Set recovery passphrase";
inline constexpr const char* mismatchMessage = "Passphrases must match and be at least 8 characters.";
inline constexpr const char* setMessage = "Recovery passphrase set.";
inline constexpr const char* setFailedMessage = "Failed \u2014 unlock the vault first.";

inline constexpr const char* dangerHeader = "Danger zone";
inline constexpr const char* dangerFooter =
    "Destroys the entire encrypted history and keys. The DEK is deleted, so any residual ciphertext is "
    "cryptographically unrecoverable.";
inline constexpr const char* wipeTitle = "Panic-wipe everything\u2026";
inline constexpr const char* wipeQuestion = "Permanently destroy your entire encrypted history and keys?";
inline constexpr const char* wipeConfirm = "Wipe Everything";
// The confirmation's window title; the question is its one text.
inline constexpr const char* wipeWindowTitle = "Tovra";

}  // namespace SecurityPresenter
}  // namespace tovra
