// ResolveLinks: the resolver every file and directory command uses. It runs
// ResolvePath (resolve_path.h), follows the links met on the way
// (link_finder.h), keeps an account with relative paths inside its home
// directory, and lower-cases the result when LowerCaseFileDir is on.
//
// Following a link: the link's target followed by the rest of the path is
// shown as the client would see it (ClientViewPath) and resolved again from
// the start, so under relative paths a link only leads somewhere inside the
// home directory. At most kMaxLinkResolutions links are followed; a loop of
// links then stops with the path reached so far.
//
// In physical mode (options.physical) only ResolvePath runs, followed by
// lower-casing: no links, no confinement. Message files are named that way.
//
// Thread rules: stateless apart from the file layer; main thread in the
// server.
#pragma once

#include <string>
#include <string_view>

#include "paths/path_context.h"
#include "paths/resolve_path.h"

namespace tovrik {

constexpr int kMaxLinkResolutions = 15;

// What happened on the way, for logs and tests.
struct LinkReport {
  int links_followed = 0;
  bool link_limit = false;  // stopped at kMaxLinkResolutions with a link still ahead
};

// Returns kOk or kDevice (*physical is "NAME:", or "name:" when lower-cased),
// or kConfined when the path left the home directory under ctx.rel_paths and
// *physical is now ctx.home_dir.
PathStatus ResolveLinks(std::string_view client_path, const PathContext& ctx,
                        const ResolveOptions& options, std::string* physical,
                        LinkReport* report = nullptr);

}  // namespace tovrik
