/*
 * Produces a listing's text and routes it through the directory cache. DirectoryLister collects a
 * directory's visible entries, dereferences links with L, filters and sorts them, formats them and
 * hands each directory's block to the sink in one call. Named directories, and with recursion the
 * subdirectories, go into a queue drained from the front, so each level is listed before the next.
 * On a miss, ListDirectory streams these blocks into the handle's fill.
 */
#include "listing/list_directory.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "listing/entry_format.h"
#include "listing/entry_order.h"
#include "listing/long_layout.h"
#include "listing/short_layouts.h"
#include "listing/visible_entries.h"
#include "platform/clock.h"
#include "util/path_join.h"

namespace tovrik {

namespace {

using Sink = std::function<void(std::string_view)>;

constexpr size_t kInitialEntries = 100;

std::string EffectiveMask(const std::string& mask) {
  // "" and "*" both become "*.*", so such requests also share one cache key through ListedPath.
  return mask.empty() || mask == "*" ? "*.*" : mask;
}

bool HasWildcards(const std::string& mask) {
  return mask.find_first_of("*?") != std::string::npos;
}

// With L a link shows what it points to, when something is there.
void Dereference(std::vector<ListEntry>* entries) {
  for (ListEntry& e : *entries) {
    // A link whose target kind is other keeps its own kind, size and times.
    if (!e.is_link() || e.target_kind == EntryKind::kOther) continue;
    e.kind = e.target_kind;
    e.size = e.target_info.size;
    e.access_time = e.target_info.access_time;
    e.write_time = e.target_info.write_time;
    e.creation_time = e.target_info.creation_time;
  }
}

// Where a directory entry's contents are: a dereferenced link's target.
const std::string& ContentsPath(const ListEntry& e) {
  return e.link_target.empty() ? e.path : e.link_target;
}

class DirectoryLister {
 public:
  DirectoryLister(const ListingRequest& request, const Sink& sink)
      : request_(request),
        options_(ParseListingOptions(request.options)),
        sink_(sink),
        permissions_(PermissionText(request.account.settings.dir_list_mask)),
        now_(platform::ProcessClock().WallTime()) {}

  void Run() {
    std::string mask = EffectiveMask(request_.mask);
    std::vector<ListEntry> entries = Collect(request_.directory, mask);
    // A mask without wildcards that names a directory lists that directory's contents instead of
    // its entry, unless d is set; a named file stays in the top block.
    if (!HasWildcards(mask) && !options_.directory_itself) TakeNamedDirectories(&entries);
    if (options_.recursive) QueueSubdirectories(entries);
    std::string text;
    AppendEntries(FormatFor(entries), entries, &text);
    printed_ = !entries.empty();
    // The blank line separates the top block from the queued blocks only when the top block
    // printed something; the sink is called even with empty text.
    if (printed_ && !queue_.empty()) text.push_back('\n');
    sink_(text);
    while (!queue_.empty()) {
      Queued next = std::move(queue_.front());
      queue_.pop_front();
      ListQueued(next);
    }
  }

 private:
  struct Queued {
    std::string path;
    bool named;
  };

  std::vector<ListEntry> Collect(const std::string& directory, const std::string& mask) const {
    std::vector<ListEntry> entries;
    entries.reserve(kInitialEntries);
    CollectVisibleEntries(request_.account, directory, mask, &entries);
    if (options_.dereference) Dereference(&entries);
    FilterEntries(options_, &entries);
    SortEntries(options_, &entries);
    return entries;
  }

  void TakeNamedDirectories(std::vector<ListEntry>* entries) {
    std::erase_if(*entries, [this](const ListEntry& e) {
      if (!e.is_directory()) return false;
      queue_.push_back({ContentsPath(e), true});
      ++named_;
      return true;
    });
  }

  void QueueSubdirectories(const std::vector<ListEntry>& entries) {
    for (const ListEntry& e : entries) {
      // Skipping "." and ".." keeps recursion from listing a directory or its parent again.
      if (e.is_directory() && !e.is_dot_or_dot_dot()) queue_.push_back({ContentsPath(e), false});
    }
  }

  EntryFormat FormatFor(const std::vector<ListEntry>& entries) const {
    EntryFormat f;
    f.options = &options_;
    f.style = NameStyleOf(options_);
    f.permissions = permissions_;
    f.now = now_;
    f.block_width = BlockWidth(options_, entries);
    f.client_view = &request_.account.client_view;
    return f;
  }

  void AppendEntries(const EntryFormat& format, const std::vector<ListEntry>& entries,
                     std::string* out) const {
    if (options_.layout != ListLayout::kLong) {
      AppendShortLayout(format, entries, out);
      return;
    }
    for (const ListEntry& e : entries) AppendLongLine(format, e, out);
  }

  void AppendTotal(const std::vector<ListEntry>& entries, std::string* out) const {
    // The total line appears in the long layout or with s, summing the same rounded counts the
    // block column shows.
    if (options_.layout != ListLayout::kLong && !options_.blocks) return;
    uint32_t total = 0;
    for (const ListEntry& e : entries) total += BlockCount(options_, e);
    char line[32];
    std::snprintf(line, sizeof line, "total %u\n", total);
    out->append(line);
  }

  // A queued directory's block: its heading (left out for the one directory
  // the request named when nothing was printed before it), its total and
  // entries, and an empty line when more directories follow.
  void ListQueued(const Queued& dir) {
    std::vector<ListEntry> entries = Collect(dir.path, "*.*");
    if (options_.recursive) QueueSubdirectories(entries);
    std::string text;
    // Listing "pub" alone prints no "pub:" heading; with a second named directory, or after
    // printed top entries, every block gets one.
    if (!(dir.named && named_ == 1 && !printed_)) {
      EntryFormat view = FormatFor({});
      text.append(ShownPath(view, dir.path)).append(":\n");
    }
    AppendTotal(entries, &text);
    AppendEntries(FormatFor(entries), entries, &text);
    printed_ = printed_ || !entries.empty();
    // Tested after this directory's subdirectories are queued, so a block whose children follow
    // still ends with a blank line.
    if (!queue_.empty()) text.push_back('\n');
    sink_(text);
  }

  const ListingRequest& request_;
  const ListingOptions options_;
  const Sink& sink_;
  const std::string permissions_;
  // Read once, so every date column in the listing judges recent-or-not against the same time.
  const int64_t now_;
  std::deque<Queued> queue_;
  int named_ = 0;
  bool printed_ = false;
};

}  // namespace

std::string ListedPath(const std::string& directory, const std::string& mask) {
  return JoinPhysicalPath(directory, EffectiveMask(mask));
}

void WriteListing(const ListingRequest& request, const Sink& sink) {
  DirectoryLister(request, sink).Run();
}

void ListDirectory(const ListingRequest& request, DirCacheHandle* handle) {
  const AccountQuery& who = request.account.query;
  // strnlen stops at the buffer size, so a full buffer without a terminator still yields the whole
  // name.
  std::string_view user(who.UserName, ::strnlen(who.UserName, AccountQuery::kUserNameSize));
  if (DirCacheLookup(handle, user, who.HostIp, ListedPath(request.directory, request.mask),
                     request.options)) {
    // On a hit the handle reads the cached lines; nothing is listed.
    return;
  }
  WriteListing(request, [handle](std::string_view text) { DirCacheAppend(handle, text); });
  // Ends the fill even when the listing is empty, so the handle can read the new entry.
  DirCacheClose(handle);
}

}  // namespace tovrik
