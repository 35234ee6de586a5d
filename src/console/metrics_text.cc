/*
 * Produces the /metrics text in two steps. TakeMetricsSnapshot copies numbers from the server
 * counters, the listener manager, the directory cache, the log and the window's throughput history
 * into a MetricsSnapshot. FormatMetrics then writes the snapshot through the small Writer, which
 * emits a HELP and a TYPE line for each family followed by its samples. Every sample is printed as
 * a double.
 */
#include "console/metrics_text.h"

#include <cstdio>

#include "console/rftps_window.h"
#include "listing/dir_cache.h"
#include "log/log_message.h"
#include "server/rftps_manager.h"
#include "server/server_state.h"

namespace tovrik {

namespace {

struct CategoryName {
  int type;
  const char* name;
};

// The log categories, in the order their log_lines_total samples appear, each with the label value
// it is exported under.
constexpr CategoryName kCategories[] = {
    {LOG_SYSTEM, "system"},     {LOG_SECURITY, "security"},   {LOG_COMMAND, "command"},
    {LOG_REPLY, "reply"},       {LOG_IP_NAME, "ip_name"},     {LOG_UPLOAD, "upload"},
    {LOG_DOWNLOAD, "download"}, {LOG_DIRTY, "socket_detail"}, {LOG_CLIENT_CHECK, "plugin"},
    {LOG_PLAIN, "plain"},
};

// Accumulates the exposition text. Every metric name gets the tovrik_ prefix here, so callers pass
// names without it.
class Writer {
 public:
  // Writes the HELP and TYPE lines that open a family; its samples must follow before the next
  // family starts.
  void Family(const char* name, const char* type, const char* help) {
    text_ += std::string("# HELP tovrik_") + name + " " + help + "\n# TYPE tovrik_" + name + " " +
             type + "\n";
  }
  // `labels` is either empty or a complete {...} block written verbatim.
  void Sample(const char* name, const std::string& labels, double value) {
    char number[64];
    // %.17g prints enough digits to round-trip a double: 2048 prints as 2048, and 0.1 as
    // 0.10000000000000001.
    std::snprintf(number, sizeof number, "%.17g", value);
    text_ += std::string("tovrik_") + name + labels + " " + number + "\n";
  }
  void One(const char* name, const char* type, const char* help, double value) {
    Family(name, type, help);
    Sample(name, "", value);
  }
  void UpDown(const char* name, const char* type, const char* help, double up, double down) {
    Family(name, type, help);
    Sample(name, "{direction=\"up\"}", up);
    Sample(name, "{direction=\"down\"}", down);
  }
  // Moves the text out, which leaves the buffer unspecified, so Take is called once, at the end.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace

MetricsSnapshot TakeMetricsSnapshot(const RFTPSWindow& window) {
  const ServerCounters& c = Server().counters;
  MetricsSnapshot s;
  s.sessions = c.sessions;
  s.anonymous_sessions = c.anonymous_sessions;
  s.logins = c.logins;
  s.failed_logins = c.failed_logins;
  // Kilobyte counters are scaled to bytes, so 2 becomes 2048.
  s.bytes_up = c.kb_uploaded * 1024.0;
  s.bytes_down = c.kb_downloaded * 1024.0;
  s.files_up = c.files_uploaded;
  s.files_down = c.files_downloaded;
  s.uploads_in_progress = c.uploads_in_progress;
  s.downloads_in_progress = c.downloads_in_progress;
  // With no history samples yet, throughput stays 0; otherwise the newest sample is used.
  if (!window.history().samples().empty())
    s.throughput_bytes_per_second = window.history().samples().back().bytes_per_second;
  // Without a manager, listening, listeners and both anti-hammer numbers keep their zero defaults.
  if (RFTPSManager* manager = RFTPSManager::Instance()) {
    s.listening = manager->IsListening();
    s.listeners = manager->ListenerAddresses().size();
    s.anti_hammer_blocks = manager->anti_hammer().blocks_total();
    s.anti_hammer_blocked = manager->anti_hammer().BlockedCount();
  }
  s.dir_cache_hits = ProcessDirCache().hits();
  s.dir_cache_misses = ProcessDirCache().misses();
  for (const CategoryName& category : kCategories)
    s.log_lines.emplace_back(category.name, LogLineCount(category.type));
  return s;
}

std::string FormatMetrics(const MetricsSnapshot& s) {
  Writer w;
  // Each One call writes a family with a single unlabelled sample.
  w.One("sessions", "gauge", "Open FTP sessions.", s.sessions);
  w.One("anonymous_sessions", "gauge", "Open sessions of the anonymous account.",
        s.anonymous_sessions);
  w.One("logins_total", "counter", "Successful logins.", static_cast<double>(s.logins));
  w.One("failed_logins_total", "counter", "Failed logins (each a security log line).",
        static_cast<double>(s.failed_logins));
  // UpDown writes a family with two samples, labelled direction "up" and then "down".
  w.UpDown("transferred_bytes_total", "counter", "Bytes of file data and listings moved.",
           s.bytes_up, s.bytes_down);
  w.UpDown("transferred_files_total", "counter", "Files transferred completely.",
           static_cast<double>(s.files_up), static_cast<double>(s.files_down));
  w.UpDown("transfers_in_progress", "gauge", "File transfers running.", s.uploads_in_progress,
           s.downloads_in_progress);
  w.One("throughput_bytes_per_second", "gauge", "Bytes moved in the last second.",
        static_cast<double>(s.throughput_bytes_per_second));
  // The flag becomes 1 or 0 so that it stays a numeric gauge.
  w.One("listening", "gauge", "1 when the server accepts connections.", s.listening ? 1 : 0);
  w.One("listeners", "gauge", "Listening sockets.", static_cast<double>(s.listeners));
  w.One("anti_hammer_blocks_total", "counter", "Addresses blocked by the anti-hammer rule.",
        static_cast<double>(s.anti_hammer_blocks));
  w.One("anti_hammer_blocked", "gauge", "Addresses blocked now.",
        static_cast<double>(s.anti_hammer_blocked));
  w.One("dir_cache_hits_total", "counter", "Listings answered from the directory cache.",
        static_cast<double>(s.dir_cache_hits));
  w.One("dir_cache_misses_total", "counter", "Listings read from the disk.",
        static_cast<double>(s.dir_cache_misses));
  // One header covers every category, followed by one sample per category. An empty log_lines
  // would leave the header with no samples.
  w.Family("log_lines_total", "counter", "Log lines produced, by category.");
  for (const auto& [category, count] : s.log_lines)
    w.Sample("log_lines_total", "{category=\"" + category + "\"}", static_cast<double>(count));
  return w.Take();
}

}  // namespace tovrik
