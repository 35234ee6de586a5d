// The configuration file's parser and writer. The input is an INI text and,
// after it, edits ("text\x01" then per edit: a kind byte and
// "section\x01key\x01value\x01"). Properties:
//  - parse -> write -> parse -> write gives the same text twice;
//  - a value set by an accepted edit reads back (trimmed) after a write and
//    a parse.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "config/ini_document.h"
#include "fuzz_input.h"
#include "util/trim.h"

namespace {

using tovrik::IniDocument;
using tovrik::IniEdit;
using tovrik::fuzz::PropertyFailed;

IniDocument Reparse(const IniDocument& doc) {
  std::string written = doc.Serialize();
  IniDocument again = IniDocument::Parse(written);
  if (again.Serialize() != written) PropertyFailed();
  return again;
}

// A deleted key or section may leave a later duplicate showing through, so
// only a set value has a fixed answer.
void CheckEdit(const IniDocument& doc, const IniEdit& edit) {
  if (!edit.key || !edit.value) return;
  std::optional<std::string_view> found = doc.Find(edit.section, *edit.key);
  if (!found || *found != tovrik::TrimBlanks(*edit.value)) PropertyFailed();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tovrik::fuzz::FuzzInput in(data, size);
  IniDocument doc = Reparse(IniDocument::Parse(in.Part()));
  for (int edits = 0; !in.empty() && edits < 16; ++edits) {
    const uint8_t kind = in.Byte() % 3;
    const std::string section(in.Part());
    const std::string key(in.Part());
    const std::string value(in.Part());
    IniEdit edit = kind == 0   ? IniEdit::Set(section, key, value)
                   : kind == 1 ? IniEdit::DeleteKey(section, key)
                               : IniEdit::DeleteSection(section);
    if (!doc.Apply(edit)) continue;
    doc = Reparse(doc);
    CheckEdit(doc, edit);
  }
  return 0;
}
