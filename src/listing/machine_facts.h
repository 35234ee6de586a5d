// The machine-readable listing entries of MLSD and MLST (RFC 3659): a run of
// "fact=value;" pairs, one blank, then the name. Five facts are offered:
// type, size, modify (UTC), perm and unique; a session sends only the ones
// selected with OPTS MLST (all of them until then).
//
// Pure functions on plain values; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovrik {

// A selection of facts, one bit each.
using FactSet = uint8_t;
inline constexpr FactSet kFactType = 1;
inline constexpr FactSet kFactSize = 2;
inline constexpr FactSet kFactModify = 4;
inline constexpr FactSet kFactPerm = 8;
inline constexpr FactSet kFactUnique = 16;
inline constexpr FactSet kAllFacts = 31;

// What one entry says about itself.
struct MachineEntry {
  std::string type;  // "file", "dir", "cdir", or an "OS.unix=" type
  bool has_size = false;
  uint64_t size = 0;
  int64_t modify = 0;  // seconds since 1970, UTC; shown only when above 0
  std::string perm;    // letters, see machine_perm.h
  std::string unique;  // empty: not shown
};

// The facts in the order they are sent, each followed by ";": "type;size;"
// for the selection; with `mark_selected` each selected fact carries a "*"
// and every offered fact is named (the FEAT line's form).
std::string FactNames(FactSet selected, bool mark_selected);

// Reads the argument of OPTS MLST: fact names, each ended by ";" (a last one
// without ";" is taken too), in any letter case. Unknown names are skipped,
// as the RFC asks; an empty argument selects none. False (and `out` left
// alone) for a name holding a blank or a tab.
bool ParseFactSelection(std::string_view argument, FactSet* out);

// "YYYYMMDDHHMMSS" of a UTC time.
std::string UtcTimeStamp(int64_t seconds);

// The facts of `entry` that `selected` holds, each as "name=value;".
std::string FactsText(const MachineEntry& entry, FactSet selected);

// One listing line without its line end: the facts, a blank and `name`.
std::string MachineLine(const MachineEntry& entry, FactSet selected, std::string_view name);

// The unique fact's value for a file identity (device and inode).
std::string UniqueText(uint64_t device, uint64_t inode);

}  // namespace tovrik
