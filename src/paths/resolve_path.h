// ResolvePath: what a client typed (an FTP path: "/pub/../incoming",
// "d:xyz", "com1.txt") turned into one clean physical path in the Windows
// form ("C:\ftp\incoming"), without following links or confining anything;
// ResolveLinks (resolve_links.h) builds on it.
//
// Two modes. Home-relative mode (the account shows relative paths and the
// caller did not ask for physical mode) takes "/" as the home directory and
// anything else as relative to the current directory, so drive letters the
// client types are plain names there. Physical mode understands "/c/dir",
// "/C:/dir", "C:\dir" and "\dir" (on the current drive).
//
// The result holds at most kMaxResolvedPathLength characters and has no
// trailing "\" except for a drive root. It never contains "." or ".."
// components, a "~" component (the home directory), trailing dots or blanks
// of names, or runs of "\".
//
// Thread rules: stateless apart from the file layer; reads the file system
// only to see whether the current directory still exists.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "paths/path_context.h"

namespace tovrik {

constexpr size_t kMaxResolvedPathLength = 412;

enum class PathStatus {
  kOk,      // a physical path
  kDevice,  // the last component named a device; the path is "NAME:"
  // The path left the home directory under relative paths and was replaced
  // by the home directory (ResolveLinks only).
  kConfined,
};

struct ResolveOptions {
  bool reject_devices = false;  // recognise device names (COM1, lpt2:, ...)
  bool physical = false;        // physical mode even when ctx.rel_paths is set
};

// Resolves `client_path` against `ctx` into `*physical`. An empty path (or
// one of blanks) resolves to ctx.current_dir unchanged. With
// options.reject_devices, a last component naming a device makes the whole
// path that device's name in upper case followed by ":" ("C:\ftp\com1.txt"
// -> "COM1:"), and kDevice is returned.
PathStatus ResolvePath(std::string_view client_path, const PathContext& ctx,
                       const ResolveOptions& options, std::string* physical);

}  // namespace tovrik
