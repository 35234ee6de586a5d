// The application: command line, start-up order, main loop and exit.
#pragma once

namespace tovrik {

// Runs the server process; returns its exit code.
int RunTovrik(int argc, char** argv);

}  // namespace tovrik
