#include "ui/settings/SnippetsPresenter.h"

#include <algorithm>

#include "ui/chrome/ViewText.h"
#include "ui/settings/TextTrimming.h"

namespace tovra::SnippetsPresenter {

bool commitEnabled(const QString& keyword, const QString& body) {
    return !trimmed(keyword, TrimClass::spacesAndTabs).isEmpty() && !body.isEmpty();
}

std::optional<Normalised> normalise(const QString& keyword, const QString& body) {
    // Trim first, then drop the semicolons: a space after a removed ";" stays.
    QString key = trimmed(keyword, TrimClass::spacesAndTabs);
    key.remove(QLatin1Char(';'));
    QString text = trimmed(body, TrimClass::whitespaceAndNewlines);
    if (key.isEmpty() || text.isEmpty()) return std::nullopt;
    return Normalised{key, text};
}

QString emptyText(const QString& launcherKeys) {
    const QString launcher = launcherKeys.isEmpty() ? QStringLiteral("launcher") : launcherKeys + QStringLiteral(" launcher");
    return QStringLiteral("No snippets yet. Add one below, then type \u201c;keyword\u201d in the %1.").arg(launcher);
}

QString keywordLine(const QString& keyword) { return QStringLiteral(";") + oneLineText(keyword); }

QString secondLine(const QString& title, const QString& body) {
    const QString& text = title.isEmpty() ? body : title;
    // One line: the text up to its first line break, and no more than the row can show (a
    // label lays out all it holds, a pasted token of megabytes for seconds).
    qsizetype cut = std::min(text.size(), maxSecondLineCharacters);
    if (cut > 0 && cut < text.size() && text.at(cut - 1).isHighSurrogate()) --cut;
    for (qsizetype i = 0; i < cut; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029 || c == 0x85) {
            cut = i;
            break;
        }
    }
    return text.left(cut);
}

}  // namespace tovra::SnippetsPresenter
