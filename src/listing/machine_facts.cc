/*
 * Formats the MLSD and MLST facts and reads the fact selection of OPTS MLST. kFacts fixes both
 * which facts are offered and the order in which they are named and sent. A selection is a bit
 * mask over that table.
 */
#include "listing/machine_facts.h"

#include <cinttypes>
#include <cstdio>

#include "platform/time_zone.h"
#include "util/ascii_case.h"
#include "util/trim.h"

namespace tovrik {

namespace {

struct FactName {
  FactSet bit;
  std::string_view name;
};

constexpr FactName kFacts[] = {
    {kFactType, "type"}, {kFactSize, "size"},     {kFactModify, "modify"},
    {kFactPerm, "perm"}, {kFactUnique, "unique"},
};

FactSet FactNamed(std::string_view name) {
  for (const FactName& f : kFacts)
    if (EqualsIgnoringCase(name, f.name)) return f.bit;
  return 0;
}

}  // namespace

std::string FactNames(FactSet selected, bool mark_selected) {
  std::string out;
  for (const FactName& f : kFacts) {
    const bool on = (selected & f.bit) != 0;
    if (!on && !mark_selected) continue;
    out.append(f.name);
    // With type and size selected, the marked form is "type*;size*;modify;perm;unique;" and the
    // unmarked form is "type;size;".
    if (on && mark_selected) out.push_back('*');
    out.push_back(';');
  }
  return out;
}

bool ParseFactSelection(std::string_view argument, FactSet* out) {
  FactSet chosen = 0;
  while (!argument.empty()) {
    const size_t end = argument.find(';');
    std::string_view name = TrimBlanks(argument.substr(0, end));
    // A trailing ";" leaves the rest empty and ends the loop; an empty piece, as in "type;;size",
    // selects nothing.
    argument = end == std::string_view::npos ? std::string_view() : argument.substr(end + 1);
    // Blanks around a name are trimmed, but one inside it rejects the whole argument.
    if (name.find_first_of(" \t") != std::string_view::npos) return false;
    chosen |= FactNamed(name);
  }
  *out = chosen;
  return true;
}

std::string UtcTimeStamp(int64_t seconds) {
  const platform::CivilTime t = platform::UtcSecondsToCivil(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

std::string FactsText(const MachineEntry& entry, FactSet selected) {
  std::string out;
  // type and perm are written whenever they are selected, even when empty; size, modify and unique
  // are written only when the entry has a value for them.
  if (selected & kFactType) out.append("type=").append(entry.type).push_back(';');
  if ((selected & kFactSize) && entry.has_size)
    out.append("size=").append(std::to_string(entry.size)).push_back(';');
  if ((selected & kFactModify) && entry.modify > 0)
    out.append("modify=").append(UtcTimeStamp(entry.modify)).push_back(';');
  if (selected & kFactPerm) out.append("perm=").append(entry.perm).push_back(';');
  if ((selected & kFactUnique) && !entry.unique.empty())
    out.append("unique=").append(entry.unique).push_back(';');
  return out;
}

std::string MachineLine(const MachineEntry& entry, FactSet selected, std::string_view name) {
  std::string line = FactsText(entry, selected);
  line.push_back(' ');
  line.append(name);
  return line;
}

std::string UniqueText(uint64_t device, uint64_t inode) {
  // Without an identity the unique fact is left out; otherwise it is the device in hex, "U" and
  // the inode in hex, so device 0x2f and inode 0x1a give "2fU1a".
  if (device == 0 && inode == 0) return {};
  char text[48];
  std::snprintf(text, sizeof text, "%" PRIx64 "U%" PRIx64, device, inode);
  return text;
}

}  // namespace tovrik
