#pragma once

namespace tovra {

// Opens /dev/null on each of standard input, output and error that a starter left closed.
// Otherwise the X connection opened next takes the lowest free descriptor, and every message
// written to a closed standard error lands in the X protocol stream. Never throws.
void openMissingStandardStreams();

}  // namespace tovra
