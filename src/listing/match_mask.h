// MatchMask lives in util/match_mask.h; this include is kept for the session
// files that still name the listing's header.
#pragma once

#include "util/match_mask.h"
