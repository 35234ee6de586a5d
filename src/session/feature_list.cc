#include "session/feature_list.h"

#include "log/string_table.h"
#include "log/text_ids.h"
#include "socket/tls_context.h"

namespace tovrik {

namespace {

// The feature lines are the protocol's own words (each RFC names the token
// and its one leading blank), not texts of ours, so they stand here rather
// than in the string table.
struct FeatureLine {
  const char* line;
  bool needs_tls;
};

constexpr FeatureLine kFeatures[] = {
    {" EPRT", false},
    {" EPSV", false},
    {" MDTM", false},
    {" MFMT", false},
    {" MLST type*;size*;modify*;perm*;unique*;", false},
    {" REST STREAM", false},
    {" SIZE", false},
    {" UTF8", false},
    {" AUTH TLS", true},
    {" PBSZ", true},
    {" PROT", true},
};

}  // namespace

bool TlsOffered() {
  return TlsContext::Current() != nullptr;
}

std::vector<std::string> FeatReplyLines(bool tls_offered) {
  std::vector<std::string> lines{LoadString(kReplyFeatHeader)};
  for (const FeatureLine& f : kFeatures)
    if (!f.needs_tls || tls_offered) lines.emplace_back(f.line);
  lines.emplace_back(LoadString(kReplyFeatEnd));
  return lines;
}

}  // namespace tovrik
