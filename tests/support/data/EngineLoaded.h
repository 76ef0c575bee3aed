#pragma once
// The embedded engine is a plugin the client library unloads when the last
// attachment closes; the thread sanitizer, told to leave that library's
// calls alone, ends a process that unloads it. Loading it once more for
// good keeps it. Harmless elsewhere.

#include <dlfcn.h>

namespace sono::test {

inline void keepEmbeddedEngineLoaded() {
  static const bool once = [] {
    dlopen("/usr/lib/x86_64-linux-gnu/firebird/3.0/plugins/libEngine12.so", RTLD_NOW | RTLD_NODELETE);
    return true;
  }();
  (void)once;
}

}  // namespace sono::test
