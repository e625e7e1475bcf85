/*
 * Decides from the arguments whether the program runs, prints its usage or refuses, and which
 * surface a demo opens. The check only classifies; a second step turns its result into text and an
 * exit code, or into nothing when the program should go on. Arguments are matched against fixed
 * tables, so a switch missing from them is refused before Qt sees it.
 */
#include "app/LaunchOptions.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "buildvalues/BuildValues.h"

namespace tovra {

// Starts at 1 because argv[0] is the program's name; the match is exact and may stand at any
// position.
bool hasSelfTestSwitch(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--selftest") == 0) return true;
    }
    return false;
}

namespace {

// Ours, each a switch of its own.
constexpr std::string_view kOwnSwitches[] = {"--selftest", "--demo", "--library", "--onboarding"};

// Qt's standard options, which QApplication takes out of the arguments itself; either dash
// form, the ones with a value as "-name value" or "-name=value".
constexpr std::string_view kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
// Stored without dashes, since the check strips one or two before it looks a name up.
constexpr std::string_view kQtWithValue[] = {"platform",        "platformpluginpath", "platformtheme", "plugin",
                                             "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
                                             "style",           "stylesheet",         "display",       "geometry",
                                             "qmljsdebugger"};

// Taking the array by reference lets its length be deduced, so tables of different sizes share one
// lookup.
template <std::size_t n>
bool listed(const std::string_view (&names)[n], std::string_view name) {
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace

// The first argument that settles the matter wins: "--help --bogus" prints the usage, while
// "--bogus --help" is refused.
CommandLineCheck checkCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--help" || word == "-h") return {CommandLineCheck::Outcome::help, {}, false};
        if (listed(kOwnSwitches, word)) continue;
        // An empty argument or a lone "-" is refused as a stray word here, which also guarantees
        // that word[1] exists below.
        if (word.size() < 2 || word[0] != '-') return {CommandLineCheck::Outcome::refused, std::string(word), false};
        std::string_view name = word.substr(word[1] == '-' ? 2 : 1);
        // "--style=fusion" becomes "style=fusion" and then "style"; without an equals sign, substr
        // up to npos keeps the whole name.
        const std::size_t equals = name.find('=');
        const bool valueAttached = equals != std::string_view::npos;
        name = name.substr(0, equals);
        // A flag takes no value, so "-sync=1" falls through and is refused as an unknown option.
        if (!valueAttached && listed(kQtFlags, name)) continue;
        if (listed(kQtWithValue, name)) {
            // For "-platform xcb" this steps onto "xcb" and the loop steps past it, so the value
            // is never checked as an argument. When the option comes last, the loop simply ends
            // and the outcome is run.
            if (!valueAttached) ++i;  // the value is the next argument
            continue;
        }
        return {CommandLineCheck::Outcome::refused, std::string(word), true};
    }
    return {};
}

std::string usageText() {
    return "Usage: tovra [--demo [--library | --onboarding]]\n"
           "       tovra --selftest\n"
           "       tovra --help\n"
           "\n"
           "Tovra keeps an encrypted history of what you copy and lives in the system tray.\n"
           "Started while it already runs, it opens the running copy instead.\n"
           "\n"
           "Options:\n"
           "  --demo         run on a throw-away demo vault whose keys live only in memory,\n"
           "                 then open the launcher (TOVRA_DEMO=1 does the same)\n"
           "  --library      with --demo: open the library instead of the launcher\n"
           "  --onboarding   with --demo: open the first-run window instead of the launcher\n"
           "  --selftest     store and count one clip in a throw-away vault, report on\n"
           "                 standard error and exit with 0 or 1; needs no display\n"
           "  -h, --help     show this help and exit\n"
           "\n"
           "Qt's standard options (-platform, -display, -style, ...) are accepted too.\n";
}

// No value means carry on starting; a number is the exit code to end with.
std::optional<int> answerCommandLine(const CommandLineCheck& check, std::FILE* out, std::FILE* err) {
    switch (check.outcome) {
    case CommandLineCheck::Outcome::run: return std::nullopt;
    case CommandLineCheck::Outcome::help:
        std::fputs(usageText().c_str(), out);
        std::fflush(out);
        return 0;
    case CommandLineCheck::Outcome::refused:
        std::fprintf(err, "tovra: %s '%s'\n\n%s", check.unknownOption ? "unknown option" : "unexpected argument",
                     check.argument.c_str(), usageText().c_str());
        std::fflush(err);
        return 2;
    }
    // Reached only if the outcome holds a value outside the enum.
    return std::nullopt;
}

// Either way of asking for the library beats "--onboarding", so that switch has no effect when the
// preview surface is "library".
DemoSurface demoSurfaceChoice(const QStringList& arguments, const QString& previewSurface) {
    if (arguments.contains(QLatin1String("--library"))) return DemoSurface::library;
    if (previewSurface == QLatin1String("library")) return DemoSurface::library;
    if (arguments.contains(QLatin1String("--onboarding"))) return DemoSurface::onboarding;
    return DemoSurface::launcher;
}

QString buildPreviewSurface() {
    // The length is passed along, so the text needs no terminating null.
    return QString::fromUtf8(build::previewSurface.data(), static_cast<qsizetype>(build::previewSurface.size()));
}

}  // namespace tovra
