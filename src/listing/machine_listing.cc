/*
 * Produces MLSD text and MLST descriptions. Describe turns file information into facts and asks
 * the account, through a PathAsker, about each perm letter. DescribeEntry adapts a LIST entry to
 * Describe, and WriteMachineListing walks the entries that CollectVisibleEntries returns for all
 * names. MachineListDirectory wraps this in the directory cache: it looks the listing up first,
 * and only on a miss appends a fresh listing to the handle and then closes it.
 */
#include "listing/machine_listing.h"

#include <cstring>
#include <vector>

#include "listing/list_entry.h"
#include "listing/machine_perm.h"
#include "listing/visible_entries.h"
#include "util/path_join.h"

namespace tovrik {

namespace {

// The decimal fact mask follows this tag, so a selection of all facts (31) gives "\nMLSD31".
constexpr char kCacheTag[] = "\nMLSD";
constexpr char kAllNames[] = "*.*";
constexpr char kCurrentDirName[] = ".";

bool Sendable(const std::string& name) {
  return name.find_first_of("\r\n") == std::string::npos;
}

MachineEntry Describe(const PathAsker& ask, const std::string& path, const platform::FileInfo& f) {
  MachineEntry m;
  if (f.is_directory()) {
    m.type = "dir";
    m.perm = DirectoryPermLetters(ask, path);
  } else {
    // A file that is neither regular nor a directory gets no size and empty perm letters.
    m.type = f.is_regular() ? "file" : "OS.unix=other";
    m.has_size = f.is_regular();
    m.size = f.size;
    m.perm = f.is_regular() ? FilePermLetters(ask, path) : std::string();
  }
  m.modify = f.write_time;
  m.unique = UniqueText(f.device, f.inode);
  return m;
}

// A link is described by what it points to, asked about under the link's
// own path, which is how the client names it.
MachineEntry DescribeEntry(const PathAsker& ask, const ListEntry& e) {
  if (e.is_link()) {
    // A link that points nowhere gets only its type; modify stays 0 and unique stays empty, so
    // neither fact is sent.
    if (e.target_kind == EntryKind::kOther) {
      MachineEntry dangling;
      dangling.type = "OS.unix=slink";
      return dangling;
    }
    return Describe(ask, e.path, e.target_info);
  }
  platform::FileInfo f;
  // Rebuilt from the entry so that plain entries and link targets go through the same Describe.
  f.kind = e.is_directory()                ? platform::FileKind::kDirectory
           : e.kind == EntryKind::kRegular ? platform::FileKind::kRegular
                                           : platform::FileKind::kOther;
  f.size = e.size;
  f.write_time = e.write_time;
  f.device = e.device;
  f.inode = e.inode;
  return Describe(ask, e.path, f);
}

}  // namespace

std::string MachineListingCacheOptions(FactSet facts) {
  return kCacheTag + std::to_string(facts);
}

MachineEntry DescribePath(const ListingAccount& account, const std::string& physical,
                          const platform::FileInfo& info) {
  return Describe(AccountAsker(account), physical, info);
}

void WriteMachineListing(const ListingAccount& account, const std::string& directory, FactSet facts,
                         const std::function<void(std::string_view)>& sink) {
  const PathAsker ask = AccountAsker(account);
  std::string text;
  platform::FileInfo self;
  // When the directory's own information cannot be read, the cdir line is left out.
  if (platform::GetFileInfo(directory, &self) == platform::FileStatus::kOk) {
    MachineEntry cdir = Describe(ask, directory, self);
    cdir.type = "cdir";
    text.append(MachineLine(cdir, facts, kCurrentDirName)).push_back('\n');
  }
  std::vector<ListEntry> entries;
  CollectVisibleEntries(account, directory, kAllNames, &entries);
  for (const ListEntry& e : entries) {
    if (e.is_dot_or_dot_dot() || !Sendable(e.name)) continue;
    text.append(MachineLine(DescribeEntry(ask, e), facts, e.name)).push_back('\n');
  }
  // The whole listing is built first and handed to `sink` in a single call.
  sink(text);
}

void MachineListDirectory(const ListingAccount& account, const std::string& directory,
                          FactSet facts, DirCacheHandle* handle) {
  const AccountQuery& who = account.query;
  // strnlen bounds the name by the field's size, so a name that fills the whole field need not be
  // terminated.
  std::string_view user(who.UserName, ::strnlen(who.UserName, AccountQuery::kUserNameSize));
  const std::string listed = JoinPhysicalPath(directory, kAllNames);
  if (DirCacheLookup(handle, user, who.HostIp, listed, MachineListingCacheOptions(facts))) return;
  WriteMachineListing(account, directory, facts,
                      [handle](std::string_view text) { DirCacheAppend(handle, text); });
  DirCacheClose(handle);
}

}  // namespace tovrik
