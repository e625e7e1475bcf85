#pragma once

namespace tovra {

// Sets how the cryptography library runs, once at the start of a process, before anything
// uses it (later it changes nothing): the program, and the tests whose network threads talk
// TLS.
// - no clean-up at exit: the library's exit handler frees the per-thread state of every
//   thread that used it, also of a thread still ending (the network thread of a transfer
//   that just finished), which then frees the same memory again on its way out: a double
//   free while the process exits. The system takes back an ending process's memory anyway.
void tuneCryptoLibrary();

}  // namespace tovra
