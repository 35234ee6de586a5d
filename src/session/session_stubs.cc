// Commands not built yet answer "502 Command not implemented.". Whoever
// builds a command removes its line here and defines it in its own file.
#include "session/rftps_com_interp.h"

namespace tovrik {}  // namespace tovrik
