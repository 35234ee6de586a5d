// The account-aware enumerator: the names of one directory that an account
// may see, as the listing and SITE INDEX show them. Collection order: the
// names of the directory's link files, then the directory search's entries
// ("." and ".." first, then by name ignoring case).
//
// Each candidate passes, in this order: lower-casing (LowerCaseFileDir);
// hide-hidden; and, when the account has a query target, a TVRK_ListDir
// question for its physical path (for a link also one for its target; a
// link to the directory itself, or outside the home directory under
// relative paths, is dropped without asking).
//
// Link-file names are matched against the search mask like the directory's
// own names, so a listing of one named entry shows only that entry.
//
// Stateless; main thread (it asks account questions).
#pragma once

#include <string>
#include <vector>

#include "listing/list_entry.h"
#include "listing/listing_account.h"
#include "platform/files/file_status.h"

namespace tovrik {

// Appends the visible entries of `directory` (physical, a trailing "\"
// allowed) whose names match `mask` ("*.*" for all). kOk, or the search's
// status when the directory cannot be searched (then nothing is appended).
platform::FileStatus CollectVisibleEntries(const ListingAccount& account,
                                           const std::string& directory, const std::string& mask,
                                           std::vector<ListEntry>* out);

}  // namespace tovrik
