// The parsed form of an INI text: sections in square brackets holding
// "key=value" lines. Every line of the text is kept as it was, so comments,
// blank lines, unknown keys and unknown sections come back unchanged from
// Serialize(); an edit only touches the lines it is about.
//
// Names of sections and keys compare case-insensitively (ASCII) and with
// surrounding blanks and tabs ignored. When a name occurs twice, the first
// occurrence is the one read, written and deleted, and a later duplicate
// shows through once the first is gone.
//
// A plain value type: not synchronised; copy it to hand it to another owner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tovrik {

// One change: set a value, delete a key (no value), delete a whole section
// (no key, no value) or rename a section (no key; the value is the new name).
struct IniEdit {
  std::string section;
  std::optional<std::string> key;
  std::optional<std::string> value;

  static IniEdit Set(std::string_view section, std::string_view key, std::string_view value);
  static IniEdit DeleteKey(std::string_view section, std::string_view key);
  static IniEdit DeleteSection(std::string_view section);
  static IniEdit RenameSection(std::string_view section, std::string_view new_name);
};

// Whether `edit` can be stored without changing the structure of the file:
// no line breaks or NUL in any part, no "]" in a section name (the new one
// of a rename included), no "=" in the key, and a key that cannot be
// mistaken for a header or a comment.
bool IsValidIniEdit(const IniEdit& edit);

class IniDocument {
 public:
  static constexpr size_t kNoLimit = SIZE_MAX;

  IniDocument() = default;
  // Lines may end in CR LF or LF; the first line ending found is the one
  // Serialize() writes (LF for a text without any).
  static IniDocument Parse(std::string_view text);
  std::string Serialize() const;

  // The value of `key`, or nothing when the key or its section is missing.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
  // The value, or `def` when the key is missing, cut to `size` - 1
  // characters (nothing at all for a size of 0).
  std::string Read(std::string_view section, std::string_view key, std::string_view def,
                   size_t size = kNoLimit) const;
  // As above into `buf` (always terminated when `size` > 0); returns the
  // number of characters stored before the terminator.
  size_t Read(std::string_view section, std::string_view key, std::string_view def, char* buf,
              size_t size) const;

  // Section names in file order, each name once.
  std::vector<std::string> SectionNames() const;
  // Key names of the section in file order, each name once; empty when the
  // section is missing.
  std::vector<std::string> KeyNames(std::string_view section) const;
  bool HasSection(std::string_view section) const;

  // Applies `edit`. False (and no change) when IsValidIniEdit refuses it.
  // `changed` (optional) tells whether the text is now different.
  //  - Set replaces the value of an existing key in place, or adds the key
  //    after the last key of its section, or adds the section at the end.
  //  - DeleteKey removes the key's line.
  //  - DeleteSection removes the header and the section's lines, except a
  //    trailing block of comment lines, which usually belongs to the next
  //    section.
  //  - RenameSection rewrites the header in place, so the section's lines,
  //    comments included, stay where they are. It fails (false, no change)
  //    when another section already has the new name; a change of letter
  //    case only is allowed.
  bool Apply(const IniEdit& edit, bool* changed = nullptr);

  const std::string& line_ending() const { return eol_; }

 private:
  struct Line {
    std::string text;        // as in the file, without the line ending
    std::string key_folded;  // empty when the line holds no key
    size_t value_pos = 0;    // the trimmed value inside `text`
    size_t value_len = 0;
  };
  struct Section {
    std::string name;  // as written, trimmed
    std::string header;
    std::vector<Line> body;
    std::unordered_map<std::string, size_t> keys;  // folded key -> body index
    bool removed = false;                          // header gone; `body` holds what was kept
  };

  static Line MakeLine(std::string text);
  static void IndexKeys(Section* section);
  const Section* FindSection(std::string_view name) const;
  Section* FindSection(std::string_view name);
  void Set(const IniEdit& edit, bool* changed);
  void DeleteKey(const IniEdit& edit, bool* changed);
  void DeleteSection(const IniEdit& edit, bool* changed);
  bool RenameSection(const IniEdit& edit, bool* changed);
  void IndexFirstLive(const std::string& folded);
  void AppendSection(std::string_view name);

  std::vector<Line> preamble_;  // lines before the first section
  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> section_index_;  // folded name -> first live
  std::string eol_ = "\n";
};

}  // namespace tovrik
