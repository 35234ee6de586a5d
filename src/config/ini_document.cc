#include "config/ini_document.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "util/ascii_case.h"
#include "util/trim.h"

namespace tovrik {

namespace {

constexpr std::string_view kLineBreaksAndNul("\r\n\0", 3);

bool HasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(kLineBreaksAndNul) != std::string_view::npos;
}

// The section name of a header line ("[name]", blanks allowed around both
// the brackets and the name); nothing for any other line.
std::optional<std::string_view> HeaderName(std::string_view line) {
  std::string_view t = TrimBlanks(line);
  if (t.empty() || t.front() != '[') return std::nullopt;
  t.remove_prefix(1);
  return TrimBlanks(t.substr(0, t.find(']')));
}

bool IsCommentLine(std::string_view line) {
  std::string_view t = TrimBlanks(line);
  return !t.empty() && (t.front() == ';' || t.front() == '#');
}

std::string_view KeyOf(std::string_view line) {
  return TrimBlanks(line.substr(0, line.find('=')));
}

}  // namespace

IniEdit IniEdit::Set(std::string_view section, std::string_view key, std::string_view value) {
  return IniEdit{std::string(section), std::string(key), std::string(value)};
}

IniEdit IniEdit::DeleteKey(std::string_view section, std::string_view key) {
  return IniEdit{std::string(section), std::string(key), std::nullopt};
}

IniEdit IniEdit::DeleteSection(std::string_view section) {
  return IniEdit{std::string(section), std::nullopt, std::nullopt};
}

IniEdit IniEdit::RenameSection(std::string_view section, std::string_view new_name) {
  return IniEdit{std::string(section), std::nullopt, std::string(new_name)};
}

namespace {

bool IsValidSectionName(std::string_view name) {
  name = TrimBlanks(name);
  return !name.empty() && !HasLineBreakOrNul(name) && name.find(']') == name.npos;
}

}  // namespace

bool IsValidIniEdit(const IniEdit& edit) {
  if (!IsValidSectionName(edit.section)) return false;
  if (!edit.key) return !edit.value || IsValidSectionName(*edit.value);
  std::string_view key = TrimBlanks(*edit.key);
  if (key.empty() || HasLineBreakOrNul(key) || key.find('=') != key.npos) return false;
  if (key.front() == '[' || key.front() == ';' || key.front() == '#') return false;
  return !edit.value || !HasLineBreakOrNul(*edit.value);
}

IniDocument::Line IniDocument::MakeLine(std::string text) {
  Line line;
  line.text = std::move(text);
  std::string_view t = line.text;
  if (IsCommentLine(t)) return line;
  size_t eq = t.find('=');
  if (eq == t.npos) return line;
  std::string_view key = TrimBlanks(t.substr(0, eq));
  if (key.empty()) return line;
  line.key_folded = FoldCase(key);
  std::string_view value = TrimBlanks(t.substr(eq + 1));
  line.value_pos = value.empty() ? eq + 1 : static_cast<size_t>(value.data() - t.data());
  line.value_len = value.size();
  return line;
}

void IniDocument::IndexKeys(Section* section) {
  section->keys.clear();
  for (size_t i = 0; i < section->body.size(); ++i) {
    const Line& line = section->body[i];
    if (!line.key_folded.empty()) section->keys.emplace(line.key_folded, i);
  }
}

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument doc;
  size_t first_nl = text.find('\n');
  if (first_nl != text.npos && first_nl > 0 && text[first_nl - 1] == '\r') doc.eol_ = "\r\n";
  std::vector<Line>* target = &doc.preamble_;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    // Every CR before the line end belongs to it (stray ones come from
    // editors): kept as text, each write and read would take one away.
    while (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (std::optional<std::string_view> name = HeaderName(raw)) {
      doc.sections_.push_back(Section{std::string(*name), std::string(raw), {}, {}, false});
      target = &doc.sections_.back().body;
      continue;
    }
    target->push_back(MakeLine(std::string(raw)));
  }
  for (size_t i = 0; i < doc.sections_.size(); ++i) {
    IndexKeys(&doc.sections_[i]);
    doc.section_index_.emplace(FoldCase(doc.sections_[i].name), i);
  }
  return doc;
}

std::string IniDocument::Serialize() const {
  std::string out;
  auto put = [&](const std::string& line) {
    out += line;
    out += eol_;
  };
  for (const Line& line : preamble_) put(line.text);
  for (const Section& section : sections_) {
    if (!section.removed) put(section.header);
    for (const Line& line : section.body) put(line.text);
  }
  return out;
}

const IniDocument::Section* IniDocument::FindSection(std::string_view name) const {
  auto it = section_index_.find(FoldCase(TrimBlanks(name)));
  return it == section_index_.end() ? nullptr : &sections_[it->second];
}

IniDocument::Section* IniDocument::FindSection(std::string_view name) {
  return const_cast<Section*>(static_cast<const IniDocument*>(this)->FindSection(name));
}

std::optional<std::string_view> IniDocument::Find(std::string_view section,
                                                  std::string_view key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  auto it = s->keys.find(FoldCase(TrimBlanks(key)));
  if (it == s->keys.end()) return std::nullopt;
  const Line& line = s->body[it->second];
  return std::string_view(line.text).substr(line.value_pos, line.value_len);
}

std::string IniDocument::Read(std::string_view section, std::string_view key, std::string_view def,
                              size_t size) const {
  if (size == 0) return {};
  std::string_view value = Find(section, key).value_or(def);
  return std::string(value.substr(0, size - 1));
}

size_t IniDocument::Read(std::string_view section, std::string_view key, std::string_view def,
                         char* buf, size_t size) const {
  if (size == 0 || buf == nullptr) return 0;
  std::string_view value = Find(section, key).value_or(def);
  size_t n = std::min(value.size(), size - 1);
  if (n > 0) std::memcpy(buf, value.data(), n);
  buf[n] = '\0';
  return n;
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const Section& section : sections_)
    if (!section.removed && seen.insert(FoldCase(section.name)).second)
      names.push_back(section.name);
  return names;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  const Section* s = FindSection(section);
  if (!s) return names;
  for (size_t i = 0; i < s->body.size(); ++i) {
    const Line& line = s->body[i];
    // Only the first line of a duplicated key is the key.
    if (!line.key_folded.empty() && s->keys.at(line.key_folded) == i)
      names.emplace_back(KeyOf(line.text));
  }
  return names;
}

bool IniDocument::HasSection(std::string_view section) const {
  return FindSection(section) != nullptr;
}

bool IniDocument::Apply(const IniEdit& edit, bool* changed) {
  bool dummy = false;
  if (!changed) changed = &dummy;
  *changed = false;
  if (!IsValidIniEdit(edit)) return false;
  if (!edit.key && edit.value) return RenameSection(edit, changed);
  if (!edit.key)
    DeleteSection(edit, changed);
  else if (!edit.value)
    DeleteKey(edit, changed);
  else
    Set(edit, changed);
  return true;
}

void IniDocument::Set(const IniEdit& edit, bool* changed) {
  *changed = true;
  std::string_view key = TrimBlanks(*edit.key);
  Section* s = FindSection(edit.section);
  if (!s) {
    AppendSection(TrimBlanks(edit.section));
    s = &sections_.back();
  }
  auto it = s->keys.find(FoldCase(key));
  if (it != s->keys.end()) {
    Line& line = s->body[it->second];
    std::string text = line.text.substr(0, line.value_pos) + *edit.value;
    if (text == line.text) {
      *changed = false;
      return;
    }
    line = MakeLine(std::move(text));
    return;
  }
  // After the section's last key, so that blank lines and comments that
  // close the section stay where they are.
  size_t at = 0;
  for (size_t i = s->body.size(); i > 0; --i)
    if (!s->body[i - 1].key_folded.empty()) {
      at = i;
      break;
    }
  s->body.insert(s->body.begin() + static_cast<ptrdiff_t>(at),
                 MakeLine(std::string(key) + "=" + *edit.value));
  s->keys.emplace(FoldCase(key), at);
}

void IniDocument::AppendSection(std::string_view name) {
  // Keep one blank line between sections without stacking more of them up
  // when a section is deleted and written again.
  const std::string* last = nullptr;
  for (auto s = sections_.rbegin(); s != sections_.rend() && !last; ++s) {
    if (!s->body.empty())
      last = &s->body.back().text;
    else if (!s->removed)
      last = &s->header;
  }
  if (!last && !preamble_.empty()) last = &preamble_.back().text;
  if (last && !TrimBlanks(*last).empty())
    (sections_.empty() ? preamble_ : sections_.back().body).push_back(Line{});
  std::string header(1, '[');
  header.append(name).push_back(']');
  sections_.push_back(Section{std::string(name), std::move(header), {}, {}, false});
  section_index_[FoldCase(name)] = sections_.size() - 1;
}

void IniDocument::DeleteKey(const IniEdit& edit, bool* changed) {
  Section* s = FindSection(edit.section);
  if (!s) return;
  auto it = s->keys.find(FoldCase(TrimBlanks(*edit.key)));
  if (it == s->keys.end()) return;
  s->body.erase(s->body.begin() + static_cast<ptrdiff_t>(it->second));
  IndexKeys(s);
  *changed = true;
}

void IniDocument::DeleteSection(const IniEdit& edit, bool* changed) {
  Section* s = FindSection(edit.section);
  if (!s) return;
  size_t after_keys = 0;
  for (size_t i = 0; i < s->body.size(); ++i)
    if (!s->body[i].key_folded.empty()) after_keys = i + 1;
  size_t keep_from = s->body.size();
  for (size_t i = after_keys; i < s->body.size(); ++i)
    if (IsCommentLine(s->body[i].text)) {
      keep_from = i;
      break;
    }
  s->body.erase(s->body.begin(), s->body.begin() + static_cast<ptrdiff_t>(keep_from));
  s->header.clear();
  s->keys.clear();
  s->removed = true;
  *changed = true;

  // A later section of the same name now takes the place of this one.
  IndexFirstLive(FoldCase(s->name));
}

void IniDocument::IndexFirstLive(const std::string& folded) {
  section_index_.erase(folded);
  for (size_t i = 0; i < sections_.size(); ++i)
    if (!sections_[i].removed && FoldCase(sections_[i].name) == folded) {
      section_index_.emplace(folded, i);
      break;
    }
}

bool IniDocument::RenameSection(const IniEdit& edit, bool* changed) {
  Section* s = FindSection(edit.section);
  if (!s) return true;
  std::string_view new_name = TrimBlanks(*edit.value);
  const Section* taken = FindSection(new_name);
  if (taken != nullptr && taken != s) return false;
  if (s->name == new_name) return true;
  std::string old_folded = FoldCase(s->name);
  s->name = std::string(new_name);
  // Blanks around the old name inside the brackets, and anything after the
  // closing bracket, are not worth keeping in a header written anew.
  s->header = "[" + s->name + "]";
  *changed = true;
  IndexFirstLive(old_folded);
  IndexFirstLive(FoldCase(s->name));
  return true;
}

}  // namespace tovrik
