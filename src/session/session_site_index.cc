// SITE INDEX: the files below a directory whose names contain or match a
// search text, found breadth first through the listing's account-aware
// enumerator so that nothing the user may not see is named.
//
// The walk runs inside one command on the main thread, so it is bounded:
// every other session waits while it runs, and its lines must fit the reply
// queue. At a bound the walk stops and the closing line follows at once.
#include <deque>
#include <vector>

#include "listing/visible_entries.h"
#include "log/text_ids.h"
#include "paths/path_text.h"
#include "platform/clock.h"
#include "session/rftps_com_interp.h"
#include "session/site_arguments.h"
#include "util/ascii_case.h"
#include "util/match_mask.h"
#include "util/path_join.h"

namespace tovrik {

namespace {

constexpr size_t kMaskMax = 110;
constexpr size_t kMaskCompared = 100;
// Below the reply queue's limit, so the closing line is never dropped.
constexpr size_t kMaxReported = 5000;
constexpr size_t kMaxExamined = 50000;
constexpr int64_t kTimeBudgetMs = 3000;

struct IndexWalk {
  size_t examined = 0;
  size_t reported = 0;
  int64_t deadline_ms = 0;

  bool Exhausted() const {
    return examined >= kMaxExamined || reported >= kMaxReported ||
           platform::ProcessClock().MonotonicMs() > deadline_ms;
  }
};

bool NameMatches(const std::string& name, const std::string& mask, const std::string& lower_mask) {
  return mask.empty() || FoldCase(name).find(lower_mask) != std::string::npos ||
         MatchMask(name, mask);
}

// A link to a directory is neither reported nor followed: links may form
// loops, and what they lead to is indexed where it lies.
bool IsDirectoryLike(const ListEntry& e) {
  return e.is_directory() || (e.is_link() && e.target_kind == EntryKind::kDirectory);
}

}  // namespace

void RFTPSComInterp::SiteIndex(const std::string& argument) {
  const std::string text = IndexSearchText(argument);
  std::string directory = login_.current_dir();
  std::string mask = "*.*";
  if (!text.empty()) {
    const std::string path = ResolveArgument(text);
    const size_t cut = path.rfind('\\');
    directory = path.substr(0, cut);
    if (directory.size() == 2 && HasDriveLetter(directory)) directory += '\\';
    mask = cut == std::string::npos ? std::string() : path.substr(cut + 1, kMaskMax);
  }
  SendReply(LoadString(kReplySiteIndexHeader) + mask);

  ListingAccount account;
  FillListingAccount(&account);
  const std::string lower_mask = FoldCase(mask.substr(0, kMaskCompared));
  IndexWalk walk{0, 0, platform::ProcessClock().MonotonicMs() + kTimeBudgetMs};
  std::deque<std::string> queue{JoinPhysicalPath(directory, "")};
  while (!queue.empty() && !walk.Exhausted()) {
    std::vector<ListEntry> entries;
    CollectVisibleEntries(account, queue.front(), "*.*", &entries);
    queue.pop_front();
    for (const ListEntry& e : entries) {
      if (walk.Exhausted()) break;
      ++walk.examined;
      if (e.is_dot_or_dot_dot()) continue;
      if (e.is_directory()) queue.push_back(e.path + "\\");
      if (IsDirectoryLike(e) || !NameMatches(e.name, mask, lower_mask)) continue;
      SendReply(LoadString(kReplySiteIndexLine) + ClientView(e.path));
      ++walk.reported;
    }
  }
  Reply(kReplySiteIndexEnd, mask);
}

}  // namespace tovrik
