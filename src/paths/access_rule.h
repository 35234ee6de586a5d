// One path access rule, the value of an Access<n> key: a path, a comma and
// permission letters ("C:\ftp\pub,RLP"), split at the last comma. The path
// is a full physical path, a path from a root ("\pub", on any drive), or a
// bare name ("*.exe", compared with the target's last name only); "*" and
// "?" are allowed. Paths written in the POSIX form of the configuration are
// read with "/" as "\".
//
// Letters, in any case and order: R read, W write, A append (and write),
// M modify (and append and write), D delete directories, C create
// directories, E execute, L list; any of them lets the user change into the
// directory. P grants nothing: it makes the rule cover every subdirectory.
// A rule with no letters (or only P) covers its paths and denies.
//
// Pure functions apart from what the caller passes in; any thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "paths/rule_letters.h"

namespace tovrik {

// The question a rule is asked: a path query kind (TVRK_WriteFile ...
// TVRK_CreateDir, TVRK_AppendFile) about a physical path.
struct PathQuery {
  uint32_t kind = 0;
  std::string_view target;                   // the physical path (the query's Aux)
  mutable bool target_is_directory = false;  // `target` is an existing directory
  // When set, target_is_directory is not known yet and the file system is
  // asked on first use: most rules decide without it, and a listing asks
  // once per entry.
  mutable bool look_up_directory = false;
  bool TargetIsDirectory() const;
};

enum class RuleOutcome {
  kNotApplicable,  // the walk goes on with the next rule
  kGrants,
  kDenies,
};

// Whether `rule` applies to `query`, and if so whether it grants it.
RuleOutcome ApplyAccessRule(std::string_view rule, const PathQuery& query);

}  // namespace tovrik
