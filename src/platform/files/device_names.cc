/*
 * Recognises reserved device names at the start of a path component, maps COM, LPT, AUX and PRN
 * onto device nodes under a given directory, and opens them. IsDeviceName only classifies;
 * OpenDevice resolves through DeviceHostPath, so CON or CLOCK$ is recognised but fails to open
 * with kNotFound.
 */
#include "platform/files/device_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/ascii_case.h"
#include "util/number_scan.h"

namespace tovrik::platform {

namespace {

constexpr std::string_view kPlainDevices[] = {"CLOCK$",   "STDOUT", "STDERR", "STDIN",
                                              "TRUENAME", "CON",    "AUX",    "PRN"};

// Length of the device name `component` starts with, 0 for none.
size_t DeviceNameLength(std::string_view component) {
  // COM and LPT need a fourth character that IsDigit accepts, so "COM1" matches with length 4
  // while "COMX" falls through to the plain list.
  if (component.size() >= 4 && IsDigit(component[3]) &&
      (EqualsIgnoringCase(component.substr(0, 3), "COM") ||
       EqualsIgnoringCase(component.substr(0, 3), "LPT"))) {
    return 4;
  }
  for (std::string_view name : kPlainDevices) {
    if (component.size() >= name.size() &&
        EqualsIgnoringCase(component.substr(0, name.size()), name)) {
      return name.size();
    }
  }
  return 0;
}

bool EndsDeviceName(std::string_view rest) {
  // A name ends at the component's end, at a dot, or at a colon followed by nothing or a dot:
  // "CON.txt" and "COM1:" are devices, "CONFIG" is not.
  if (rest.empty() || rest[0] == '.') return true;
  return rest[0] == ':' && (rest.size() == 1 || rest[1] == '.');
}

}  // namespace

bool IsDeviceName(std::string_view component, std::string* device) {
  size_t n = DeviceNameLength(component);
  if (n == 0 || !EndsDeviceName(component.substr(n))) return false;
  // Reported in upper case without any colon: "con.txt" gives "CON".
  if (device) *device = UpperCase(component.substr(0, n));
  return true;
}

std::string DeviceHostPath(std::string_view device, const std::string& device_dir) {
  // Drops one trailing colon so "COM1:" maps like "COM1".
  if (!device.empty() && device.back() == ':') device.remove_suffix(1);
  const std::string name = UpperCase(device);
  // An empty device_dir becomes "/".
  const std::string dir =
      device_dir.empty() || device_dir.back() != '/' ? device_dir + "/" : device_dir;
  if (name == "AUX") return dir + "ttyS0";
  if (name == "PRN") return dir + "lp0";
  if (name.size() == 4 && name[3] >= '1' && name[3] <= '9') {
    // Ports are 1-based, nodes 0-based: "COM3" gives ttyS2 and "LPT1" gives lp0; digit 0 maps to
    // nothing.
    const std::string index(1, static_cast<char>(name[3] - 1));
    if (name.starts_with("COM")) return dir + "ttyS" + index;
    if (name.starts_with("LPT")) return dir + "lp" + index;
  }
  return std::string();
}

FileStatus OpenDevice(const std::string& device, uint32_t access, File* out,
                      const std::string& device_dir) {
  // access must be non-zero and hold no bit besides read and write.
  if (access == 0 || (access & ~(kAccessRead | kAccessWrite))) return FileStatus::kInvalidArgument;
  std::string node = DeviceHostPath(device, device_dir);
  if (node.empty()) return FileStatus::kNotFound;
  int mode = (access & kAccessRead) && (access & kAccessWrite) ? O_RDWR
             : (access & kAccessWrite)                         ? O_WRONLY
                                                               : O_RDONLY;
  // O_NONBLOCK: a serial port must not wait for its carrier while opening.
  int fd = ::open(node.c_str(), mode | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return FileStatusFromErrno(errno);
  // out is assigned only once every check below passes.
  File file = files_internal::FileFactory::Adopt(fd, access);
  struct stat sb;
  if (::fstat(fd, &sb) != 0) return FileStatusFromErrno(errno);
  // Something that is not a character device counts as no device.
  if (!S_ISCHR(sb.st_mode)) return FileStatus::kNotFound;
  int flags = ::fcntl(fd, F_GETFL);
  // Blocking mode is restored after opening, so later reads and writes wait as usual.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
    return FileStatusFromErrno(errno);
  *out = std::move(file);
  return FileStatus::kOk;
}

}  // namespace tovrik::platform
