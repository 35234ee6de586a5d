// Blank trimming and ASCII case folding live in util/trim.h and
// util/ascii_case.h; this include is kept for the session files that still
// name the INI layer's header.
#pragma once

#include "util/ascii_case.h"
#include "util/trim.h"
