/*
 * Turns exceptions from unlocking, opening and storing into text for the user. The two functions
 * given an exception_ptr rethrow it inside a try, so the catch clauses can tell its type; the one
 * given a reference casts it instead. Key errors go first through wording particular to the unlock
 * step, then through wording shared by every step. Nothing is kept between calls: the result
 * depends on the arguments alone.
 */
#include "controller/UnlockFailureText.h"

#include "crypto/CryptoError.h"
#include "database/DatabaseError.h"

namespace tovra {
namespace {

using Code = CryptoError::Code;

const char* const kPresenceUnavailable =
    "This computer can't ask for your presence. Turn off \"Require user presence to unlock\" in Settings.";

// An empty result means this step has no wording of its own for the code, and stepText then falls
// back to anyStepText. A keychain error takes that path.
std::string recoveryText(Code code) {
    switch (code) {
        case Code::unwrapFailed: return "The recovery passphrase is wrong, or none was set.";
        case Code::malformedData: return "The saved recovery record is damaged; no passphrase can open it.";
        case Code::wrapFailed: return "The saved recovery record can't be opened on this computer.";
        default: return {};
    }
}

// Here unwrapFailed does not blame a passphrase, since a first run asks for none: it means that a
// key was already there. Codes without a case come back empty, as in recoveryText.
std::string firstRunText(Code code) {
    switch (code) {
        case Code::unwrapFailed: return "A vault key already exists and was kept. Try unlocking again.";
        case Code::wrapFailed:
        case Code::sealFailed: return "A new vault key couldn't be made. Try unlocking again.";
        default: return {};
    }
}

// The cases that read alike whatever the step.
std::string anyStepText(const CryptoError& error) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new code. The return after the switch answers for a value that matches no case.
    switch (error.code()) {
        case Code::keychain:
            return "The keyring refused the vault's key (status " + std::to_string(error.keychainStatus()) +
                   "). Unlock the keyring and try again.";
        case Code::unwrapFailed: return "The vault's key file can't be read.";
        case Code::malformedData: return "The vault's key file is damaged.";
        case Code::secureEnclaveUnavailable: return kPresenceUnavailable;
        case Code::wrapFailed:
        case Code::sealFailed: return "The vault's key couldn't be sealed. Try again.";
        case Code::openFailed:
        case Code::invalidKeySize: return "The vault's key can't be used.";
    }
    return "The vault's key can't be used.";
}

// storedKey matches neither condition, so its text stays empty and comes from anyStepText. With
// unwrapFailed, recoveryPassphrase gives "The recovery passphrase is wrong, or none was set." and
// storedKey gives "The vault's key file can't be read."
std::string stepText(const CryptoError& error, UnlockStep step) {
    std::string text;
    if (step == UnlockStep::recoveryPassphrase) text = recoveryText(error.code());
    if (step == UnlockStep::firstRun) text = firstRunText(error.code());
    return text.empty() ? anyStepText(error) : text;
}

}  // namespace

// Looks at the last character only: "the disk is full" gains a full stop, "Try again!" stays as it
// is. Empty text stays empty, so no lone full stop appears.
std::string asSentence(std::string text) {
    if (!text.empty() && text.back() != '.' && text.back() != '!' && text.back() != '?') text += '.';
    return text;
}

std::string unlockFailureText(const std::exception_ptr& error, const std::string& description, UnlockStep step) {
    // Must come before the rethrow: std::rethrow_exception on a null pointer is undefined
    // behaviour.
    if (!error) return description;
    try {
        // The other two crypto error types are translated into a CryptoError code, so they get the
        // same step wording. On a first run a bad input becomes wrapFailed because firstRunText
        // has no case for malformedData, which would end up as "The vault's key file is damaged."
        std::rethrow_exception(error);
    } catch (const CryptoError& crypto) {
        return stepText(crypto, step);
    } catch (const CryptoAuthenticationError&) {
        // Stored bytes that fail their authentication: a key that does not unwrap.
        return stepText(CryptoError(Code::unwrapFailed), step);
    } catch (const CryptoInputError&) {
        // Stored bytes of the wrong size or a point off the curve: a damaged record. (Other
        // platform errors, a refused prompt among them, keep their own words.)
        return stepText(CryptoError(step == UnlockStep::firstRun ? Code::wrapFailed : Code::malformedData), step);
    } catch (...) {
        return description;
    }
}

std::string storeFailureText(const std::exception& error) {
    // The pointer form of dynamic_cast gives null for another type instead of throwing, so any
    // other exception keeps its what().
    const auto* database = dynamic_cast<const DatabaseError*>(&error);
    if (!database) return error.what();
    using Fault = DatabaseError::Fault;
    switch (database->fault()) {
        case Fault::damaged:
        case Fault::notUnderThisKey: return "the vault's database is damaged";
        case Fault::cannotOpen: return "the vault's database can't be opened";
        case Fault::readOnly: return "the vault's database can't be written to";
        case Fault::diskFull: return "the disk is full";
        case Fault::diskFailed: return "the disk failed or is full";
        case Fault::held: return "another program holds the vault's database";
        // Leaves the switch for the library's message below.
        case Fault::other: break;
    }
    // The library's own words, without the statement it ran.
    return database->message();
}

std::string vaultOpenFailureText(const std::exception_ptr& error, const std::string& description) {
    if (!error) return description;
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError& database) {
        using Fault = DatabaseError::Fault;
        switch (database.fault()) {
            case Fault::damaged: return "The vault's database is damaged.";
            // Unlike storeFailureText, which words this fault as damage, the sentence names both
            // possible causes, because another key is a real possibility when the vault is being
            // opened.
            case Fault::notUnderThisKey:
                return "The vault's database can't be read with the vault's key: it is damaged, or was made under another key.";
            case Fault::cannotOpen: return "The vault's database can't be opened. Check that its folder exists and can be written to.";
            case Fault::readOnly: return "The vault's database can't be written to. Check the permissions of its folder.";
            case Fault::diskFull: return "The disk is full. Free some space and unlock again.";
            case Fault::diskFailed: return "The vault's database couldn't be read or written: the disk failed or is full.";
            case Fault::held: return "Another program holds the vault's database. Close it and unlock again.";
            // An unclassified fault ends with the caller's description, not with the database's
            // message().
            case Fault::other: break;
        }
        return description;
    } catch (...) {
        return description;
    }
}

}  // namespace tovra
