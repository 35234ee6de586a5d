// Who a listing is made for and how to ask about them: the identity sent with
// every TVRK_ListDir question, where the questions go, the account's home
// and flags, and the two path services of the virtual path layer the listing
// needs (link resolution and the client's view of a physical path).
//
// The session fills one per LIST, NLST or SITE INDEX; the path services are
// its ResolveLinks (devices rejected) and ClientViewPath, bound to its home
// directory and relative-paths flag.
//
// A plain value type; the functions it holds run on the caller's thread
// (the main thread).
#pragma once

#include <functional>
#include <string>

#include "accounts/account_query.h"
#include "listing/listing_settings.h"

namespace tovrik {

using PathMapper = std::function<std::string(const std::string& path)>;

struct ListingAccount {
  // UserName, HostIp and SessionId are sent with every question; Result is
  // the preset answer (0 with security on; the session's "allowed" preset
  // with security off, when it passes a target at all). Code and Aux are
  // filled per question. HostIp also keys the cache (the server address).
  AccountQuery query;
  // Where TVRK_ListDir questions go (HandleAccountQuery); empty when
  // security is off: then nothing is asked and every entry may be listed.
  AccountQueryHandler ask;
  std::string home_dir;  // physical
  bool rel_paths = false;
  bool hide_hidden = false;
  // The physical target of a link's target text; empty: the text itself.
  PathMapper resolve_link;
  // What the client is shown for a physical path; empty: the path itself.
  PathMapper client_view;
  ListingSettings settings = CurrentListingSettings();
};

}  // namespace tovrik
