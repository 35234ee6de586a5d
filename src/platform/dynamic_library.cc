/*
 * Thin wrappers over dlopen, dlsym and dlclose; a null library yields a null symbol and is ignored
 * by FreeLibrary.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>

namespace tovrik::platform {

void* LoadLibrary(const std::string& path, std::string* error) {
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // Only a name longer than four characters ending exactly in ".dll" or ".DLL" is retried ("x.Dll"
  // is not); after a failed retry the error text is the ".so" attempt's.
  if (handle == nullptr && path.size() > 4 &&
      (path.compare(path.size() - 4, 4, ".dll") == 0 ||
       path.compare(path.size() - 4, 4, ".DLL") == 0)) {
    std::string so = path.substr(0, path.size() - 4) + ".so";
    handle = ::dlopen(so.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  if (handle == nullptr && error) {
    const char* e = ::dlerror();
    *error = e ? e : "";
  }
  return handle;
}

void* FindSymbol(void* library, const char* name) {
  return library ? ::dlsym(library, name) : nullptr;
}

void FreeLibrary(void* library) {
  if (library) ::dlclose(library);
}

}  // namespace tovrik::platform
