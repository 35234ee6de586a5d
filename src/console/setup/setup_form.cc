#include "console/setup/setup_form.h"

#include "config/numbered_list.h"

namespace tovrik {

using nlohmann::json;

std::string SetupKeyRef::Name() const {
  switch (scope) {
    case Scope::kKey:
      return "[" + section + "]" + key;
    case Scope::kList:
      return "[" + section + "]" + key + "*";
    case Scope::kSection:
      break;
  }
  return "[" + section + "]";
}

namespace {

json RawValue(const IniDocument& doc, const SetupKeyRef& ref) {
  std::string joined;
  if (ref.scope == SetupKeyRef::Scope::kList) {
    for (const std::string& entry : ReadNumberedList(doc, ref.section, ref.key, ListEnd::kMissing))
      joined += entry + "\n";
    return joined;
  }
  if (ref.scope == SetupKeyRef::Scope::kSection) {
    if (!doc.HasSection(ref.section)) return nullptr;
    for (const std::string& key : doc.KeyNames(ref.section))
      joined += key + "=" + std::string(doc.Find(ref.section, key).value_or("")) + "\n";
    return joined;
  }
  std::optional<std::string_view> value = doc.Find(ref.section, ref.key);
  if (!value) return nullptr;
  return std::string(*value);
}

}  // namespace

json SetupBase(const IniDocument& doc, std::span<const SetupKeyRef> keys) {
  json base = json::object();
  for (const SetupKeyRef& ref : keys) base[ref.Name()] = RawValue(doc, ref);
  return base;
}

std::vector<std::string> ChangedSinceLoaded(const IniDocument& doc, const json& base,
                                            std::span<const SetupKeyRef> keys) {
  std::vector<std::string> changed;
  for (const SetupKeyRef& ref : keys) {
    std::string name = ref.Name();
    auto seen = base.is_object() ? base.find(name) : base.end();
    if (!base.is_object() || seen == base.end() || *seen != RawValue(doc, ref)) {
      changed.push_back(name);
    }
  }
  return changed;
}

ConsoleAnswer SetupJson(int status, const json& body) {
  // Values from the file need not be UTF-8 (an old file in a Windows code
  // page): such bytes are shown replaced rather than failing the answer.
  return {status, body.dump(-1, ' ', false, json::error_handler_t::replace)};
}

ConsoleAnswer FieldErrorAnswer(const FieldError& error) {
  return SetupJson(422, {{"error", error.field + ": " + error.message},
                         {"field", error.field},
                         {"message", error.message}});
}

ConsoleAnswer ChangedOnDiskAnswer(const std::vector<std::string>& changed) {
  std::string list;
  for (const std::string& name : changed) list += (list.empty() ? "" : ", ") + name;
  return SetupJson(409, {{"error", "changed on disk since the page was loaded: " + list +
                                       " (load the page again)"},
                         {"changed", changed}});
}

bool ReadSaveRequest(const json& body, SaveRequest* request, ConsoleAnswer* refusal) {
  auto values = body.find("values");
  auto base = body.find("base");
  if (values == body.end() || !values->is_object() || base == body.end()) {
    *refusal = SetupJson(400, {{"error", "values and base required"}});
    return false;
  }
  request->values = &*values;
  request->base = &*base;
  return true;
}

const json* FormReader::Find(std::string_view field) {
  auto it = values_.find(std::string(field));
  if (it == values_.end()) {
    Fail(field, "missing");
    return nullptr;
  }
  return &*it;
}

void FormReader::Fail(std::string_view field, std::string message) {
  if (!error_) error_ = FieldError{std::string(field), std::move(message)};
}

std::string FormReader::Text(std::string_view field) {
  const json* value = Find(field);
  if (value == nullptr) return {};
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number()) return value->dump();
  Fail(field, "must be text");
  return {};
}

bool FormReader::Bool(std::string_view field) {
  const json* value = Find(field);
  if (value == nullptr) return false;
  if (value->is_boolean()) return value->get<bool>();
  Fail(field, "must be true or false");
  return false;
}

std::vector<std::string> FormReader::Lines(std::string_view field) {
  const json* value = Find(field);
  std::vector<std::string> lines;
  if (value == nullptr) return lines;
  if (!value->is_array()) {
    Fail(field, "must be a list");
    return lines;
  }
  for (const json& line : *value) {
    if (!line.is_string()) {
      Fail(field, "must be a list of texts");
      return {};
    }
    lines.push_back(line.get<std::string>());
  }
  return lines;
}

}  // namespace tovrik
