// Linked into the program itself in a thread-sanitizer build, for the tests
// that run it as a child process.
//
// The embedded Firebird engine is matched by a called_from_lib suppression
// (its own threads and locks are invisible to the sanitizer), and the
// sanitizer ends the process when such a library is unloaded, as the client
// library does with its plugins when the program closes. Keeping the engine
// loaded lets the program end as it would without the sanitizer.

#include <dlfcn.h>

namespace {

__attribute__((constructor)) void engineStaysLoaded() {
  dlopen("/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins/libEngine12.so", RTLD_NOW | RTLD_NODELETE);
}

}  // namespace
