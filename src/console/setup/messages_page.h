// The Messages setup page (command 302): the sign-on/sign-off table of
// section SIGNONOFF, MessageFiles1, MessageFiles2, ... each
// "home|sign-on file|sign-off file" (home: the number of an IP home, or -1
// for every server address), and the contents of those files, edited in
// place.
//
// A save writes the entries renumbered from MessageFiles1 without gaps and
// replaces each message file whose text was changed atomically; then the
// table is read again (its caches emptied), so the next client sees the new
// text. A message file changed on disk since the page was loaded refuses the
// save just as a changed key does.
//
// Main thread (it reads and writes the configuration file).
#pragma once

#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ini_file.h"
#include "console/console_request.h"
#include "console/setup/setup_form.h"

namespace tovrik {

struct MessagesPageEffects {
  // The sign-on/sign-off table reads the section again.
  std::function<void()> reload_messages;
};

namespace messages_page {

// {"page", "values": {"SIGNONOFF": [{"home", "sign_on", "sign_off",
// "sign_on_text", "sign_off_text"}, ...]}, "info": {"SIGNONOFF": {...,
// "homes": [{"number", "address"}]}}, "base": {...}}. A file that cannot be
// read shows as empty text.
nlohmann::json Load(const IniDocument& doc);

// Body {"values": {"SIGNONOFF": [rows as loaded, each with
// "sign_on_was"/"sign_off_was", the texts as loaded]}, "base": {...}}: 200
// {"ok": true}, 409 when the entries or a changed message file changed on
// disk, 422 naming the first entry that does not parse.
ConsoleAnswer Save(IniFile& file, const nlohmann::json& body, const MessagesPageEffects& effects);

}  // namespace messages_page

}  // namespace tovrik
