#include "session/feature_list.h"

#include "log/text_ids.h"

namespace tovrik {

namespace {

struct FeatureLine {
  int id;
  bool needs_tls;
};

constexpr FeatureLine kFeatures[] = {
    {kReplyFeatEprt, false}, {kReplyFeatEpsv, false}, {kReplyFeatMdtm, false},
    {kReplyFeatMfmt, false}, {kReplyFeatMlst, false}, {kReplyFeatRestStream, false},
    {kReplyFeatSize, false}, {kReplyFeatUtf8, false}, {kReplyFeatAuthTls, true},
    {kReplyFeatPbsz, true},  {kReplyFeatProt, true},
};

}  // namespace

bool TlsOffered() {
  return false;
}

std::vector<int> FeatReplyIds(bool tls_offered) {
  std::vector<int> ids{kReplyFeatHeader};
  for (const FeatureLine& f : kFeatures)
    if (!f.needs_tls || tls_offered) ids.push_back(f.id);
  ids.push_back(kReplyFeatEnd);
  return ids;
}

}  // namespace tovrik
