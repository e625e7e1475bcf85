#pragma once
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <string>

namespace tovra {

// What the command line and the build decide before anything else is set up.
//
// "--selftest" runs the self-test and nothing else. In demo mode the program opens one
// surface after unlocking (and again on every re-open): the library ("--library", or the
// build's preview surface set to "library"), the first-run flow ("--onboarding"), else the
// launcher, in that order. Outside demo mode the two surface switches do nothing.
enum class DemoSurface { library, onboarding, launcher };

bool hasSelfTestSwitch(int argc, char** argv);

// What the command line asks for, read before anything starts (no display, no running copy
// reached): to run, to print the usage, or nothing it can do, because of an argument that is
// neither one of ours nor one of Qt's standard options (-platform, -display, -style, …).
struct CommandLineCheck {
    enum class Outcome { run, help, refused };
    Outcome outcome = Outcome::run;
    std::string argument;  // the refused argument
    bool unknownOption = false;  // refused as an option (else as a stray word)
};
CommandLineCheck checkCommandLine(int argc, char** argv);

// The usage text, ending in a line feed.
std::string usageText();

// Prints what the check asks for: the usage on `out` for help (exit 0); an error and the
// usage on `err` for a refused argument (exit 2). Absent: the program runs.
std::optional<int> answerCommandLine(const CommandLineCheck& check, std::FILE* out, std::FILE* err);

DemoSurface demoSurfaceChoice(const QStringList& arguments, const QString& previewSurface);

// The build-time preview surface (CMake cache value TOVRA_PREVIEW_SURFACE); empty when unset.
QString buildPreviewSurface();

}  // namespace tovra
