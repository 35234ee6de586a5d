#include "paths/resolve_links.h"

#include "paths/client_view_path.h"
#include "paths/link_finder.h"
#include "paths/path_text.h"
#include "util/ascii_case.h"

namespace tovrik {

namespace {

PathStatus FollowLinks(PathStatus status, const PathContext& ctx, const ResolveOptions& options,
                       std::string* physical, LinkReport* report) {
  LinkFinder finder(ctx);
  std::string expanded;
  while (finder.ExpandFirstLink(*physical, &expanded)) {
    if (report->links_followed == kMaxLinkResolutions) {
      report->link_limit = true;
      break;
    }
    ++report->links_followed;
    status = ResolvePath(ClientViewPath(expanded, ctx), ctx, options, physical);
  }
  return status;
}

}  // namespace

PathStatus ResolveLinks(std::string_view client_path, const PathContext& ctx,
                        const ResolveOptions& options, std::string* physical, LinkReport* report) {
  LinkReport local;
  if (!report) report = &local;
  *report = LinkReport{};
  PathStatus status = ResolvePath(client_path, ctx, options, physical);
  if (!options.physical) {
    status = FollowLinks(status, ctx, options, physical, report);
    if (ctx.rel_paths && !IsSameOrInside(*physical, ctx.home_dir)) {
      *physical = ctx.home_dir;
      status = PathStatus::kConfined;
    }
  }
  if (ctx.lower_case) *physical = FoldCase(*physical);
  return status;
}

}  // namespace tovrik
