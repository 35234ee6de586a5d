#include "accounts/lookup_context.h"

#include "accounts/account_sections.h"
#include "config/ini_values.h"

namespace tovrik {

namespace {

// What a `Password` read returns when no section has the key; a stored value
// of exactly this text therefore reads as unset too.
constexpr std::string_view kNoPassword = "$DEF_PASS$";

}  // namespace

LookupContext::LookupContext(IniFile& file, std::string own_section, bool anonymous,
                             bool home_suffixed)
    : file_(file),
      doc_(file.Snapshot()),
      own_section_(std::move(own_section)),
      anonymous_(anonymous),
      home_suffixed_(home_suffixed) {
  FindSections();
}

void LookupContext::FindSections() {
  sections_ = {own_section_};
  if (anonymous_) return;
  const std::string group = doc_->Read(own_section_, "Group", "", kGroupSize);
  if (!group.empty()) sections_.push_back(GroupSection(group));
  sections_.emplace_back(kDefaultAccountSection);
}

std::optional<std::string> LookupContext::LookupKey(std::string_view key) const {
  for (const std::string& section : sections_) {
    std::string value = doc_->Read(section, key, "", kValueSize);
    if (!value.empty()) return value;
  }
  return std::nullopt;
}

std::optional<bool> LookupContext::LookupBool(std::string_view key) const {
  const std::optional<std::string> value = LookupKey(key);
  if (!value) return std::nullopt;
  return IsTrueWord(*value, true);
}

std::optional<std::string> LookupContext::LookupPassword() const {
  std::string value = doc_->Read(own_section_, "Password", kNoPassword, kValueSize);
  if (value == kNoPassword) {
    const std::string group = doc_->Read(own_section_, "Group", kNoPassword, kGroupSize);
    if (group != kNoPassword)
      value = doc_->Read(GroupSection(group), "Password", kNoPassword, kValueSize);
  }
  if (value == kNoPassword)
    value = doc_->Read(kDefaultAccountSection, "Password", kNoPassword, kValueSize);
  if (value == kNoPassword) return std::nullopt;
  return value;
}

bool LookupContext::WriteOwn(std::string_view key, std::string_view value) {
  const IniEdit edit = IniEdit::Set(own_section_, key, value);
  return ApplyOwn({&edit, 1});
}

// A client that logs in by the default account's name ("** Default **")
// has that section for its own; writing there would change what every
// account inherits, so the default account keeps nothing of a session.
bool LookupContext::ApplyOwn(std::span<const IniEdit> edits) {
  if (EqualsIgnoringCase(own_section_, kDefaultAccountSection)) return false;
  for (const IniEdit& edit : edits)
    if (!EqualsIgnoringCase(edit.section, own_section_)) return false;
  const bool written = file_.Apply(edits);
  doc_ = file_.Snapshot();
  return written;
}

}  // namespace tovrik
