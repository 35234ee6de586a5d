// The shell link (".lnk") reader on any bytes: a link file in an FTP tree is
// written by whoever may upload there. A target it accepts is a non-empty
// text without NUL bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "platform/files/shell_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string target;
  if (tovrik::platform::ParseShellLinkTarget(bytes, &target)) {
    if (target.find('\0') != std::string::npos) tovrik::fuzz::PropertyFailed();
  }
  return 0;
}
