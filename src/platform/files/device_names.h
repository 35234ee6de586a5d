// Windows device names and the host devices they stand for.
//
// A path component names a device when it begins, ignoring case, with "COM"
// or "LPT" and one digit, or with "CON", "AUX", "PRN", "CLOCK$", "STDOUT",
// "STDERR", "STDIN" or "TRUENAME", and that name is followed by nothing, by
// ".", or by ":" followed by nothing or ".". So COM1, com1.txt and LPT2: are
// devices; COM10 and CONSOLE are not. NUL is not among them.
//
// Of these, only serial and printer ports reach a host device: COMn and AUX
// are /dev/ttyS(n-1) and /dev/ttyS0, LPTn and PRN are /dev/lp(n-1) and
// /dev/lp0. The others (and COM0, LPT0) have no host device.
//
// Thread rules: stateless; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/file.h"
#include "platform/files/file_status.h"

namespace tovrik::platform {

// Whether `component` names a device; `*device` (optional) receives the
// device's name in upper case without what follows it ("COM1", "CLOCK$").
bool IsDeviceName(std::string_view component, std::string* device = nullptr);

// The host device node of a device name in any case, with or without the
// final ":" ("com2:" -> "<device_dir>/ttyS1"); "" when none maps.
std::string DeviceHostPath(std::string_view device, const std::string& device_dir = "/dev");

// Opens the device for `access` (kAccessRead and/or kAccessWrite). The node
// must already exist and be a character device (kNotFound otherwise); it is
// shared for reading and writing and takes no positioning.
FileStatus OpenDevice(const std::string& device, uint32_t access, File* out,
                      const std::string& device_dir = "/dev");

}  // namespace tovrik::platform
