// The plugin's own keys of section EXTERNAL of the server's configuration
// file, read once after every load (the server hands over the file's path).
#pragma once

#include <set>
#include <string>

namespace tovrik::pg_accounts {

struct PluginSettings {
  // PgAccountsConnect: a libpq connection string or URI. Empty: no database,
  // every account question of a known user is answered no.
  std::string connect;
  // PgAccountsTimeout: milliseconds one connection attempt or one query may
  // take before the plugin gives up and answers no (50 to 60000).
  int timeout_ms = 1000;
  // PgAccountsRetry: seconds after a failed connection attempt during which
  // questions are answered no at once instead of trying again (0 to 3600).
  int retry_seconds = 5;
  // PgAccountsCache: seconds an account read from the database answers the
  // questions that change nothing (home directory, paths, ratio and quota
  // settings); 0 reads it for every question (0 to 3600). Passwords,
  // one-time passwords, credit and quota always go to the database.
  int cache_seconds = 5;
  // Users whose section in this node's file says Enable=NO (the console's
  // "Disable this account" writes it), in lower case: refused on this node
  // whatever the database says.
  std::set<std::string> disabled_users;
};

// Reads the keys from `ini_path`; missing or unreadable values keep the
// defaults above, values out of range are clamped to it.
PluginSettings ReadPluginSettings(const std::string& ini_path);

// The same from the text of a configuration file.
PluginSettings ParsePluginSettings(const std::string& ini_text);

}  // namespace tovrik::pg_accounts
