#pragma once
#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>
#include <vector>

namespace tovra {

// A clip's text made ready for a read-only text view that lays out only what is on screen.
// Laying text out costs about a microsecond a character, and a text view's first layout of
// one paragraph is all of that paragraph at once, so the view gets:
//  - at most `maxCharacters` characters and `maxBlocks` paragraphs of the text (a few hundred
//    screens: more than anyone scrolls through in a preview; Copy still takes the clip whole);
//  - no paragraph longer than `maxBlockLength`: a longer line is shown as several paragraphs,
//    broken after a space where there is one near the limit, never inside a surrogate pair or
//    a CR LF. Those paragraphs are marked as continuing the line before, so what the user
//    copies from the view has no line break there.
// Pure; any thread (the views prepare full texts on their pool).
struct PreparedText {
    struct Limits {
        qsizetype maxCharacters = 262'144;
        int maxBlocks = 4'096;
        qsizetype maxBlockLength = 1'000;
    };

    // The text to show; line breaks are '\n' (CR LF and lone CR become one '\n').
    QString text;
    // Numbers of the paragraphs (0-based, in `text`'s '\n'-separated paragraphs) that continue
    // the line before them rather than starting a new one.
    std::vector<int> continuations;
    // How many characters (UTF-16 units) of the text `text` shows, and the whole text has.
    qsizetype shownCharacters = 0;
    qsizetype totalCharacters = 0;
    bool cut = false;

    static PreparedText from(QStringView full, Limits limits);
    static PreparedText from(QStringView full) { return from(full, Limits{}); }
    // The same with the default limits, converting only as much of the UTF-8 as can show.
    static PreparedText fromUtf8(const std::string& full);

    // `text` without the breaks the view made: what copying all of it gives.
    QString plain() const;
    // The note under a cut text: how much of it shows, and that Copy takes all of it.
    QString cutNote() const;
};

}  // namespace tovra
