/*
 * Starts a directory search filtered by MatchMask, then turns each candidate into a ListEntry.
 * Link-file lines become link entries. A regular shortcut file whose target reads also becomes a
 * link entry. Everything else is copied from the search's file info. Every candidate then passes
 * Admit, which folds the name's case, builds its physical path and checks hide-hidden and the
 * account's TVRK_ListDir answers. Only admitted entries are appended to the output.
 */
#include "listing/visible_entries.h"

#include "config/ini_file.h"
#include "listing/link_entries.h"
#include "platform/files/directory_search.h"
#include "util/ascii_case.h"
#include "util/match_mask.h"
#include "util/path_join.h"

namespace tovrik {

namespace {

using platform::FileStatus;

int64_t KnownTime(int64_t t) {
  // Zero or negative times from the file system become kUnknownTime.
  return t > 0 ? t : ListEntry::kUnknownTime;
}

EntryKind KindOf(const platform::FileInfo& info) {
  if (info.is_directory()) return EntryKind::kDirectory;
  if (info.is_regular()) return EntryKind::kRegular;
  return EntryKind::kOther;
}

ListEntry FileEntry(const platform::DirEntry& found) {
  ListEntry e;
  e.name = found.name;
  e.kind = KindOf(found.info);
  e.hidden = found.info.hidden;
  e.size = found.info.size;
  e.access_time = KnownTime(found.info.access_time);
  e.write_time = KnownTime(found.info.write_time);
  e.creation_time = KnownTime(found.info.creation_time);
  e.device = found.info.device;
  e.inode = found.info.inode;
  return e;
}

ListEntry LinkEntry(const ListingAccount& account, std::string name, const std::string& target) {
  ListEntry e;
  e.name = std::move(name);
  e.kind = EntryKind::kLink;
  // When resolve_link is set, the stored target is mapped through it before the lookup. If
  // GetFileInfo fails, target_kind and target_info keep their defaults.
  e.link_target = account.resolve_link ? account.resolve_link(target) : target;
  if (platform::GetFileInfo(e.link_target, &e.target_info) == FileStatus::kOk) {
    e.target_kind = KindOf(e.target_info);
  }
  return e;
}

// A shortcut file whose target reads becomes a link under its name
// without ".lnk"; anything else is listed as what it is.
ListEntry SearchEntry(const ListingAccount& account, const std::string& directory,
                      const platform::DirEntry& found) {
  std::string target;
  if (found.info.is_regular() && IsShortcutName(found.name) &&
      ReadShortcutTarget(JoinPhysicalPath(directory, found.name), &target)) {
    // The name loses everything from its last dot, so "notes.txt.lnk" becomes "notes.txt". Hidden
    // is taken from the shortcut file itself, because LinkEntry does not set it.
    ListEntry e = LinkEntry(account, found.name.substr(0, found.name.rfind('.')), target);
    e.hidden = found.info.hidden;
    return e;
  }
  return FileEntry(found);
}

std::string WithoutTrailingSeparator(const std::string& path) {
  // The length test keeps a drive root whole: "C:\" stays as it is, while "C:\data\" becomes
  // "C:\data".
  return path.size() > 3 && path.back() == '\\' ? path.substr(0, path.size() - 1) : path;
}

bool InsideHome(const std::string& target, const std::string& home) {
  std::string base = WithoutTrailingSeparator(home);
  if (EqualsIgnoringCase(target, base)) return true;
  // Adding the separator makes "C:\home" admit "C:\home\x" but not "C:\homework". The target must
  // also be longer than the base.
  if (!base.empty() && base.back() != '\\') base += '\\';
  return target.size() > base.size() &&
         EqualsIgnoringCase(std::string_view(target).substr(0, base.size()), base);
}

bool MayList(const ListingAccount& account, const std::string& path) {
  AccountQuery query = account.query;
  query.Code = TVRK_ListDir;
  query.SetAux(path);
  // The account's preset query is copied, so only the code and the path differ per question. A
  // nonzero Result means allowed.
  account.ask(query);
  return query.Result != 0;
}

bool Admit(const ListingAccount& account, const std::string& directory, ListEntry* e) {
  // Case is folded before the path is joined, so the path uses the name as shown.
  if (account.settings.lower_case) e->name = FoldCase(e->name);
  e->path = JoinPhysicalPath(directory, e->name);
  // Hide-hidden applies even to an account with no query target.
  if (account.hide_hidden && e->hidden) return false;
  if (!account.ask) return true;
  // A link that points back at the listed directory is dropped before any question is asked.
  if (e->is_link() && EqualsIgnoringCase(WithoutTrailingSeparator(e->link_target),
                                         WithoutTrailingSeparator(directory))) {
    return false;
  }
  if (!MayList(account, e->path)) return false;
  if (!e->is_link()) return true;
  if (!MayList(account, e->link_target)) return false;
  // Under relative paths, a link's target must be the home directory or lie inside it.
  return !account.rel_paths || InsideHome(e->link_target, account.home_dir);
}

}  // namespace

FileStatus CollectVisibleEntries(const ListingAccount& account, const std::string& directory,
                                 const std::string& mask, std::vector<ListEntry>* out) {
  // Every entry is put to the account's rules; the configuration behind
  // them is looked at on disk once for the whole directory.
  IniFile::ReadBatch one_look;
  platform::DirectorySearch search;
  FileStatus st = search.Start(
      JoinPhysicalPath(directory, mask),
      [](const std::string& name, const std::string& m) { return MatchMask(name, m); });
  // The search is checked before link files are read, so a failed start leaves `out` untouched.
  if (st != FileStatus::kOk) return st;
  for (LinkLine& link : ReadDirectoryLinks(directory, account.settings)) {
    if (!MatchMask(link.name, mask)) continue;
    ListEntry e = LinkEntry(account, std::move(link.name), link.target);
    if (Admit(account, directory, &e)) out->push_back(std::move(e));
  }
  platform::DirEntry found;
  // The loop stops at the first status other than kOk, yet the function still returns kOk.
  while (search.Next(&found) == FileStatus::kOk) {
    ListEntry e = SearchEntry(account, directory, found);
    if (Admit(account, directory, &e)) out->push_back(std::move(e));
  }
  return FileStatus::kOk;
}

}  // namespace tovrik
