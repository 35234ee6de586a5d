// LookupContext: one query's view of the account it is about. It knows the
// account's own section (the home-suffixed "USER=<name>@<N>" when that one is
// in use), whether the account is the anonymous one, and reads keys with
// inheritance: the own section, then the group named by its `Group` key, then
// the default account. The anonymous account inherits nothing.
//
// Reads come from one parsed copy of the file taken when the context is made,
// so a query sees one version of the file; the context's own writes (only
// ever into the own section) refresh that copy.
//
// Lives for one query on the main thread; refers to the IniFile it was given,
// which must outlive it.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/ini_document.h"
#include "config/ini_file.h"

namespace tovrik {

class LookupContext {
 public:
  // Values are read with room for this many characters less one.
  static constexpr size_t kValueSize = 512;
  static constexpr size_t kGroupSize = 100;

  LookupContext(IniFile& file, std::string own_section, bool anonymous, bool home_suffixed);

  const std::string& own_section() const { return own_section_; }
  bool anonymous() const { return anonymous_; }
  // Whether the own section is a "USER=<name>@<N>" one.
  bool home_suffixed() const { return home_suffixed_; }
  const IniDocument& document() const { return *doc_; }

  // The sections values and numbered lists are inherited through, in order:
  // the own section, the group's (when `Group` is set) and the default
  // account's; only the own one for the anonymous account.
  const std::vector<std::string>& InheritedSections() const { return sections_; }

  // The first set (present and not empty) value of `key` along the
  // inherited sections.
  std::optional<std::string> LookupKey(std::string_view key) const;
  // A boolean key: true for TRUE, YES, 1 and ON in any letter case, false
  // for any other set value, nothing when unset.
  std::optional<bool> LookupBool(std::string_view key) const;
  // The stored `Password`: own section, group, default account, whatever the
  // account. An empty value is a set, empty password.
  std::optional<std::string> LookupPassword() const;

  // Edits of the own section, applied in one write; false when the write
  // failed and nothing changed. Edits of any other section, and any edit
  // when the own section is the default account's, are refused.
  bool WriteOwn(std::string_view key, std::string_view value);
  bool ApplyOwn(std::span<const IniEdit> edits);

 private:
  void FindSections();

  IniFile& file_;
  std::shared_ptr<const IniDocument> doc_;
  std::string own_section_;
  bool anonymous_;
  bool home_suffixed_;
  std::vector<std::string> sections_;
};

}  // namespace tovrik
