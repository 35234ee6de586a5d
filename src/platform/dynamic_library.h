// Loading shared libraries (plugins) and looking up their entry points.
#pragma once

#include <string>

namespace tovrik::platform {

// Loads the library at `path` (RTLD_NOW | RTLD_LOCAL). A name ending in
// ".dll" that does not load is tried again with ".so". Returns nullptr on
// failure and the loader's message in `error`.
void* LoadLibrary(const std::string& path, std::string* error);
void* FindSymbol(void* library, const char* name);
void FreeLibrary(void* library);

}  // namespace tovrik::platform
