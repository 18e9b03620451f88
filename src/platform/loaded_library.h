// A shared library opened when it is first needed rather than with the program. libcurl and
// PulseAudio bring some two dozen libraries of their own (TLS stacks, LDAP, audio codecs);
// linked in, they were loaded and initialised before `main`, which delayed the window by
// about 15 ms, for HTTPS that is first used after the page has asked for `load` and a
// microphone that may never be used. The library stays loaded for the program's life.
#pragma once

#include <dlfcn.h>

namespace mirabont::platform {

class LoadedLibrary {
 public:
  explicit LoadedLibrary(const char* soname) : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {}

  bool loaded() const { return handle_ != nullptr; }

  // Sets `slot` to the named entry point; false when the library or the entry point is missing.
  template <typename Function>
  bool take(Function*& slot, const char* name) const {
    slot = handle_ ? reinterpret_cast<Function*>(dlsym(handle_, name)) : nullptr;
    return slot != nullptr;
  }

 private:
  void* handle_;
};

}  // namespace mirabont::platform

// An entry-point table: `MIRABONT_ENTRY_POINTS(X)` lists names, `MIRABONT_ENTRY_SLOT` makes a
// member typed as the declared function `prefix##name`, `MIRABONT_ENTRY_TAKE` fills it.
#define MIRABONT_ENTRY_SLOT(prefix, name) decltype(&::prefix##name) name = nullptr;
#define MIRABONT_ENTRY_TAKE(prefix, name) &&library.take(table.name, #prefix #name)
