// The console model as JSON, in the shapes the web console's page reads:
// the full state snapshot (GET /api/state and the "state" event), the
// "status" event (status bar, tray, title, switches of the server) and the
// "view" event (the View and Edit switches with the menus).
//
// Main thread only (reads the main window's model).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "config/global_settings.h"

namespace tovrik {

class RFTPSWindow;

// What the snapshot needs beyond the main window's model.
struct ConsoleFacts {
  bool online = false;
  bool exit_pending = false;
  // The log window's font when LogFont parses; none: the page's own font.
  std::optional<LogFontSpec> log_font;
};

nlohmann::json StatusJson(const RFTPSWindow& window, const ConsoleFacts& facts, int64_t unix_ms);
nlohmann::json ViewJson(const RFTPSWindow& window);
// Everything but "csrf", which belongs to the asking session.
nlohmann::json SnapshotJson(const RFTPSWindow& window, const ConsoleFacts& facts, int64_t unix_ms);

// Points of a font height in logical units at 96 pixels per inch, rounded
// to hundredths: -11 -> 8.25.
double FontHeightToPoints(int32_t height);

// Compact JSON text; bytes that are not UTF-8 (a client's file name in
// another code page, say) become U+FFFD instead of failing.
std::string DumpJson(const nlohmann::json& value);

}  // namespace tovrik
