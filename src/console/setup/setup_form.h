// The machinery every setup page shares: the keys a page edits, what they
// held when the page was loaded (the "base" the page sends back with its
// save), the refusal of a save when one of them changed on disk meanwhile,
// and the answer that names a field the page could not take.
//
// A hand edit of the file between loading and saving a page must never be
// overwritten silently, so a save carries the raw values the page saw and
// is refused when any key the page writes holds something else now. Keys the
// page does not write (credit, one-time-password state, reload requests the
// server writes itself) are not compared and cannot block a save.
//
// Pure functions over a parsed file; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ini_document.h"
#include "console/console_request.h"

namespace tovrik {

// One key a page edits, a whole numbered list (the keys prefix1, prefix2
// ... read up to the first missing one) or a whole section.
struct SetupKeyRef {
  enum class Scope : uint8_t { kKey, kList, kSection };

  std::string section;
  std::string key;  // for a list: its prefix; unused for a section
  Scope scope = Scope::kKey;

  // "[section]key", "[section]prefix*" for a list, "[section]" for a
  // section: the name in the base and in the refusal.
  std::string Name() const;
};

// The raw values the page saw: name → value, null for a missing key; a list
// as its entries joined by line feeds, a section as its "key=value" lines.
nlohmann::json SetupBase(const IniDocument& doc, std::span<const SetupKeyRef> keys);

// The names of the keys whose value now differs from `base`; a key missing
// from `base` counts as changed.
std::vector<std::string> ChangedSinceLoaded(const IniDocument& doc, const nlohmann::json& base,
                                            std::span<const SetupKeyRef> keys);

// A field the page could not take: nothing of the save is applied.
struct FieldError {
  std::string field;
  std::string message;
};

ConsoleAnswer SetupJson(int status, const nlohmann::json& body);
// 422 {"error": "<field>: <message>", "field": ..., "message": ...}.
ConsoleAnswer FieldErrorAnswer(const FieldError& error);
// 409 {"error": "changed on disk since the page was loaded: ...", "changed": [...]}.
ConsoleAnswer ChangedOnDiskAnswer(const std::vector<std::string>& changed);

// The two parts every save posts: its form `values` (an object) and the
// `base` it was loaded with. Missing either: false, with the 400 answer.
struct SaveRequest {
  const nlohmann::json* values = nullptr;
  const nlohmann::json* base = nullptr;
};
bool ReadSaveRequest(const nlohmann::json& body, SaveRequest* request, ConsoleAnswer* refusal);

// Field readers for the JSON the page posts. Each sets `*error` (once) and
// returns a neutral value when the field is missing or of the wrong type.
class FormReader {
 public:
  explicit FormReader(const nlohmann::json& values) : values_(values) {}

  std::string Text(std::string_view field);
  bool Bool(std::string_view field);
  std::vector<std::string> Lines(std::string_view field);
  void Fail(std::string_view field, std::string message);

  const std::optional<FieldError>& error() const { return error_; }

 private:
  const nlohmann::json* Find(std::string_view field);

  const nlohmann::json& values_;
  std::optional<FieldError> error_;
};

}  // namespace tovrik
