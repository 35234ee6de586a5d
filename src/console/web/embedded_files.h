// Files compiled into the binary: the web console's page (HTML, CSS,
// JavaScript modules, icons: everything under src/console/assets/) and the
// documentation the help page is made from (docs/*.md). The build writes
// the tables (cmake/embed_files.cmake); nothing is read from disk at run
// time.
//
// Static data; any thread.
#pragma once

#include <span>
#include <string_view>

namespace tovrik {

struct EmbeddedFile {
  std::string_view path;  // relative to its folder, "/" separated
  std::string_view mime;  // Content-Type
  std::string_view data;
};

// src/console/assets/, sorted by path.
std::span<const EmbeddedFile> ConsoleAssets();
// docs/*.md, sorted by path.
std::span<const EmbeddedFile> HelpDocuments();

// The file of `path` in `files`, or null.
const EmbeddedFile* FindEmbeddedFile(std::span<const EmbeddedFile> files, std::string_view path);

}  // namespace tovrik
