/*
 * Composes the Privacy tab's texts from the figures, addresses and lists passed in, and keeps no
 * state between calls. The footer depends on whether the maker address has a host, the completions
 * on what is already excluded, and the Maccy note on the environment and the home folder.
 */
#include "ui/settings/PrivacyPresenter.h"

#include <QDir>
#include <QUrl>

#include <algorithm>
#include <string>

#include "core/SpaceTrimming.h"
#include "ui/settings/TextTrimming.h"

namespace tovra::PrivacyPresenter {

// The plural follows the total, not the flagged count: 1 of 1 gives "1 of 1 clip", 1 of 2 gives "1
// of 2 clips", and a total of zero reads "clips".
QString secretsDetail(std::int64_t secretsRedacted, std::int64_t totalClips) {
    return QStringLiteral("%1 of %2 clip%3 flagged & masked")
        .arg(secretsRedacted)
        .arg(totalClips)
        .arg(totalClips == 1 ? QString() : QStringLiteral("s"));
}

QString excludedDetail(std::int64_t excludedApps) {
    return QStringLiteral("%1 app%2 never captured").arg(excludedApps).arg(excludedApps == 1 ? QString() : QStringLiteral("s"));
}

std::vector<ProofRow> proofRows(std::int64_t totalClips, std::int64_t secretsRedacted, std::int64_t excludedApps,
                                const QString& encryption) {
    return {
        {QStringLiteral("internaldrive"), QStringLiteral("Local clipboard history"),
         QStringLiteral("Clipboard contents are stored on this computer")},
        {QStringLiteral("lock.fill"), QStringLiteral("Encrypted at rest"), encryption},
        {QStringLiteral("eye.slash.fill"), QStringLiteral("Secrets redacted"), secretsDetail(secretsRedacted, totalClips)},
        {QStringLiteral("hand.raised.fill"), QStringLiteral("Excluded apps"), excludedDetail(excludedApps)},
    };
}

QString proofFooter(const QString& makerSite) {
    // No updater runs on Linux: the middle sentence says what really contacts the maker.
    const QString host = QUrl(makerSite).host();
    // The host is also empty for an address without a scheme, which QUrl reads as a path; the
    // sentence about system packages is used then too.
    const QString updates =
        host.isEmpty()
            ? QStringLiteral("Tovra never checks for updates by itself; your system\u2019s packages update it.")
            : QStringLiteral("Tovra never checks for updates by itself; \u201cCheck for Updates\u2026\u201d only opens %1 "
                             "in your browser.")
                  .arg(host);
    return QStringLiteral("Your history stays local. ") + updates +
           QStringLiteral(" Optional website icons and rich previews contact websites; no analytics or cloud sync.");
}

QString richPreviewsCaption() {
    return QStringLiteral(
               "Off by default. Loads each visible link\u2019s full HTTPS URL, including its path and query, plus "
               "preview images from the website or its image hosts. YouTube previews may also load a thumbnail "
               "from ") +
           QStringLiteral("i.ytimg.com") +
           QStringLiteral(". Those servers receive your IP. Leave this off to load individual previews only when you "
                          "click them.");
}

std::vector<ExcludeCompletion> excludeCompletions(const std::vector<SourceSummary>& sources, const QStringList& excluded) {
    std::vector<ExcludeCompletion> out;
    std::vector<std::string> seen;
    // Starting the list with the excluded IDs lets one comparison below drop both excluded apps
    // and repeats; of several spellings of an ID, the first in `sources` is offered.
    for (const QString& id : excluded) seen.push_back(id.toStdString());
    for (const SourceSummary& source : sources) {
        const QString id = QString::fromStdString(source.bundleID);
        const auto same = [&](const std::string& other) { return sameAppID(other, source.bundleID); };
        if (id.isEmpty() || std::any_of(seen.begin(), seen.end(), same)) continue;
        seen.push_back(source.bundleID);
        const QString name = source.name ? QString::fromStdString(*source.name) : QString();
        // A name that only repeats the ID adds nothing: "firefox" named "Firefox" is labelled
        // "firefox" alone.
        const bool named = !name.isEmpty() && name.compare(id, Qt::CaseInsensitive) != 0;
        // Passing both values in one arg call keeps a "%2" inside an ID from being taken for a
        // placeholder.
        out.push_back({id, named ? QStringLiteral("%1 \u2014 %2").arg(id, name) : id});
    }
    return out;
}

bool addEnabled(const QString& text) { return !trimmed(text, TrimClass::spacesAndTabs).isEmpty(); }

QString noMaccyNote() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG rules have a relative XDG_DATA_HOME ignored, so it falls back to the default just as
    // an unset one does.
    if (data.isEmpty() || !QDir::isAbsolutePath(data)) data = QDir::homePath() + QStringLiteral("/.local/share");
    QString path = QDir::cleanPath(data + QStringLiteral("/Maccy"));
    const QString home = QDir::homePath();
    // The slash in the comparison keeps a sibling such as /home/ann2 from passing for /home/ann;
    // inside the home folder, /home/ann/.local/share/Maccy becomes ~/.local/share/Maccy.
    if (path.startsWith(home + QLatin1Char('/'))) path = QStringLiteral("~") + path.mid(home.size());
    return QStringLiteral("No Maccy store found at %1.").arg(path);
}

}  // namespace tovra::PrivacyPresenter
