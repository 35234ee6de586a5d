// LIST and NLST output: the entries of one physical directory that the
// account may see, filtered by the listing options, sorted, and written in
// the layout the options ask for, with the directories named by the request
// (a mask without wildcards naming a directory) and, with R, every
// subdirectory listed after it under its client-view path.
//
// Everything goes through the directory cache: ListDirectory looks the
// listing up and produces it only on a miss; either way the caller then
// reads the lines from the handle:
//   DirCacheHandle handle;
//   ListDirectory(request, &handle);
//   std::string line;
//   while (DirCacheNextLine(&handle, &line)) queue.push_back(line);
//
// Main thread (account questions, the process locale, the process clock).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "listing/dir_cache.h"
#include "listing/listing_account.h"

namespace tovrik {

struct ListingRequest {
  ListingAccount account;
  std::string directory;  // physical ("C:\ftp\pub"); a trailing "\" is allowed
  std::string mask;       // name mask; "" and "*" mean "*.*"
  std::string options;    // the option text as the command passes it ("-lal")
};

// The cache key's path: the directory, "\" unless it ends in one, the mask.
std::string ListedPath(const std::string& directory, const std::string& mask);

// Makes `handle` read the listing: a cached one, or one produced now (the
// handle is then closed, which watches the directory).
void ListDirectory(const ListingRequest& request, DirCacheHandle* handle);

// Produces the listing without the cache, handing it to `sink` in pieces of
// whole lines. A directory that cannot be searched lists as nothing.
void WriteListing(const ListingRequest& request,
                  const std::function<void(std::string_view text)>& sink);

}  // namespace tovrik
