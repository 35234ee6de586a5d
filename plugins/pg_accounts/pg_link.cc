#include "pg_link.h"

#include <poll.h>
#include <time.h>

#include <cerrno>

#include "plugin_log.h"

namespace tovrik::pg_accounts {

namespace {

// libpq's messages end in a line feed and may run over several lines.
std::string FirstLine(const char* text) {
  std::string line = text != nullptr ? text : "";
  const size_t end = line.find('\n');
  if (end != std::string::npos) line.resize(end);
  return line.empty() ? "unknown error" : line;
}

}  // namespace

int64_t MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

PgLink::~PgLink() {
  if (conn_ != nullptr) PQfinish(conn_);
}

void PgLink::Configure(const PluginSettings& settings) {
  if (conn_ != nullptr) PQfinish(conn_);
  conn_ = nullptr;
  settings_ = settings;
  retry_after_ms_ = 0;
}

void PgLink::Drop(const std::string& why) {
  LogLine("database unavailable (" + why + "): account questions are answered no");
  if (conn_ != nullptr) PQfinish(conn_);
  conn_ = nullptr;
  retry_after_ms_ = MonotonicMs() + int64_t{settings_.retry_seconds} * 1000;
}

bool PgLink::StillOpen() {
  // A database that ends an idle connection (a restart, an administrator)
  // sends an error and then closes; libpq reads one of the two per call, so
  // read until nothing more is waiting.
  for (int reads = 0; reads < 8; ++reads) {
    pollfd fd{PQsocket(conn_), POLLIN, 0};
    if (::poll(&fd, 1, 0) <= 0) break;
    if (PQconsumeInput(conn_) == 0) return false;
  }
  return PQstatus(conn_) == CONNECTION_OK;
}

bool PgLink::Usable() {
  if (conn_ != nullptr) {
    // Noticed here, before a statement could be lost on it.
    if (StillOpen()) return true;
    LogLine("connection to the database lost (" + FirstLine(PQerrorMessage(conn_)) +
            "): connecting again");
    PQfinish(conn_);
    conn_ = nullptr;
  }
  if (MonotonicMs() < retry_after_ms_) return false;
  return Connect();
}

bool PgLink::WaitFor(short events, int64_t deadline_ms) {
  for (;;) {
    const int64_t left = deadline_ms - MonotonicMs();
    if (left <= 0) return false;
    pollfd fd{PQsocket(conn_), events, 0};
    const int rc = ::poll(&fd, 1, static_cast<int>(left));
    if (rc > 0) return true;
    if (rc == 0 || errno != EINTR) return false;
  }
}

bool PgLink::Connect() {
  if (settings_.connect.empty()) {
    Drop("no PgAccountsConnect in [EXTERNAL]");
    return false;
  }
  const int64_t deadline = MonotonicMs() + settings_.timeout_ms;
  conn_ = PQconnectStart(settings_.connect.c_str());
  if (conn_ == nullptr || PQstatus(conn_) == CONNECTION_BAD) {
    Drop(conn_ == nullptr ? "out of memory" : FirstLine(PQerrorMessage(conn_)));
    return false;
  }
  PostgresPollingStatusType state = PGRES_POLLING_WRITING;
  while (state != PGRES_POLLING_OK) {
    if (state == PGRES_POLLING_FAILED) {
      Drop(FirstLine(PQerrorMessage(conn_)));
      return false;
    }
    if (!WaitFor(state == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline)) {
      Drop("no connection within " + std::to_string(settings_.timeout_ms) + " ms");
      return false;
    }
    state = PQconnectPoll(conn_);
  }
  // The database gives a statement up no later than we stop waiting for it.
  if (!Send("SELECT set_config('statement_timeout', $1, false)",
            {std::to_string(settings_.timeout_ms)}))
    return false;
  LogLine("connected to the account database");
  return true;
}

PgResult PgLink::Run(const char* sql, const std::vector<std::string>& params) {
  if (!Usable()) return nullptr;
  return Send(sql, params);
}

PgResult PgLink::Send(const char* sql, const std::vector<std::string>& params) {
  std::vector<const char*> values;
  for (const std::string& param : params) values.push_back(param.c_str());
  const int64_t deadline = MonotonicMs() + settings_.timeout_ms;
  if (PQsendQueryParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(),
                        nullptr, nullptr, 0) == 0) {
    Drop(FirstLine(PQerrorMessage(conn_)));
    return nullptr;
  }
  return Collect(deadline);
}

PgResult PgLink::Collect(int64_t deadline_ms) {
  PgResult first;
  for (;;) {
    while (PQisBusy(conn_) != 0) {
      if (!WaitFor(POLLIN, deadline_ms)) {
        Drop("no answer within " + std::to_string(settings_.timeout_ms) + " ms");
        return nullptr;
      }
      if (PQconsumeInput(conn_) == 0) {
        Drop(FirstLine(PQerrorMessage(conn_)));
        return nullptr;
      }
    }
    PgResult next(PQgetResult(conn_));
    if (!next) break;
    if (!first) first = std::move(next);
  }
  const ExecStatusType status = first ? PQresultStatus(first.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return first;
  const std::string why =
      FirstLine(first ? PQresultErrorMessage(first.get()) : PQerrorMessage(conn_));
  if (PQstatus(conn_) != CONNECTION_OK)
    Drop(why);
  else
    LogLine("statement failed (" + why + "): the question is answered no");
  return nullptr;
}

}  // namespace tovrik::pg_accounts
