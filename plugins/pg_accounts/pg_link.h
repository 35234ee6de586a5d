// One connection to the account database, used synchronously on the
// server's main thread: every connection attempt and every query waits at
// most the configured time-out, so a slow or unreachable database stalls the
// server for no longer than that and the question is answered no.
//
// After a failed attempt the link does not try again for the retry interval:
// meanwhile questions fail at once. A connection the database closed (a
// restart) is noticed before the next query is sent and replaced.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugin_settings.h"

namespace tovrik::pg_accounts {

struct ResultDeleter {
  void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, ResultDeleter>;

class PgLink {
 public:
  PgLink() = default;
  ~PgLink();
  PgLink(const PgLink&) = delete;
  PgLink& operator=(const PgLink&) = delete;

  // Takes new settings and drops the connection; the next query connects.
  void Configure(const PluginSettings& settings);

  // Runs one statement with text parameters (none may be null). Returns
  // the result of a statement that succeeded (rows or a command), or null
  // when the database could not be asked or the statement failed; the
  // reason is logged.
  PgResult Run(const char* sql, const std::vector<std::string>& params);

 private:
  bool Usable();
  bool StillOpen();
  PgResult Send(const char* sql, const std::vector<std::string>& params);
  bool Connect();
  bool WaitFor(short events, int64_t deadline_ms);
  PgResult Collect(int64_t deadline_ms);
  void Drop(const std::string& why);

  PluginSettings settings_;
  PGconn* conn_ = nullptr;
  int64_t retry_after_ms_ = 0;
};

// Milliseconds of the monotonic clock.
int64_t MonotonicMs();

}  // namespace tovrik::pg_accounts
