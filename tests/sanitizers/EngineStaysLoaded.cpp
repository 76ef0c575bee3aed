// Linked into the program itself in a thread-sanitizer build, for the tests
// that run it as a child process: the embedded engine, matched by a
// called_from_lib suppression, stays loaded as the program closes, so the
// program ends as it would without the sanitizer.

#include "../support/data/EngineLoaded.h"

namespace {

__attribute__((constructor)) void engineStaysLoaded() { sono::test::keepEmbeddedEngineLoaded(); }

}  // namespace
