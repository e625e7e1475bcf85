#include "ui/settings/SecurityPresenter.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace tovra::SecurityPresenter {

qsizetype graphemeCount(const QString& text) {
    if (text.isEmpty()) return 0;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !breaks) return text.size();  // never on a working ICU
    const icu::UnicodeString string(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    breaks->setText(string);
    qsizetype count = 0;
    for (int32_t at = breaks->next(); at != icu::BreakIterator::DONE; at = breaks->next()) ++count;
    return count;
}

bool canonicallyEqual(const QString& a, const QString& b) {
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

bool passphraseAcceptable(const QString& passphrase, const QString& confirm) {
    return canonicallyEqual(passphrase, confirm) && graphemeCount(passphrase) >= minimumLength;
}

bool requireToggleEnabled(bool unlocked, bool changing, bool canRequire, bool required) {
    if (changing) return false;
    // Locked, only a requirement this computer cannot meet can be turned off: before the first
    // vault it is what keeps one from being made.
    return unlocked ? (canRequire || required) : (required && !canRequire);
}

}  // namespace tovra::SecurityPresenter
