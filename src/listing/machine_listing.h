// MLSD and MLST output (RFC 3659). MLSD lists a directory as the account
// sees it through LIST: the same entries pass the same filters (hidden
// files, a TVRK_ListDir question per entry, links checked as LIST checks
// them, LowerCaseFileDir), with "." and ".." left out. The listing starts
// with a "type=cdir" line for the directory itself, named ".". A link
// shows what it points to; a link that points nowhere is "OS.unix=slink".
// A name holding a CR or LF cannot be sent on a line of its own and is left
// out.
//
// MLSD output goes through the directory cache like LIST output, keyed by
// the same user, server address and directory, with an option text of its
// own that no LIST or NLST can produce (it holds a line feed) and that
// names the selected facts, so a cached MLSD of one fact selection is never
// served for another.
//
// Main thread (account questions, the directory cache).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "listing/dir_cache.h"
#include "listing/listing_account.h"
#include "listing/machine_facts.h"
#include "platform/files/file_info.h"

namespace tovrik {

// The cache's option text of an MLSD with `facts`.
std::string MachineListingCacheOptions(FactSet facts);

// Makes `handle` read the MLSD lines of `directory` (physical): a cached
// listing, or one produced now.
void MachineListDirectory(const ListingAccount& account, const std::string& directory,
                          FactSet facts, DirCacheHandle* handle);

// Produces the MLSD lines without the cache, each ended by LF. A directory
// that cannot be searched gives the cdir line alone.
void WriteMachineListing(const ListingAccount& account, const std::string& directory, FactSet facts,
                         const std::function<void(std::string_view)>& sink);

// What MLST says about one existing file or directory: its type ("file" or
// "dir"), size, modification time, identity and perm letters for the account.
MachineEntry DescribePath(const ListingAccount& account, const std::string& physical,
                          const platform::FileInfo& info);

}  // namespace tovrik
