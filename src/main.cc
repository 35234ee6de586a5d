/*
 * Entry point: passes the command-line arguments to RunTovrik and returns its result.
 */
#include "app/tovrik_app.h"

int main(int argc, char** argv) {
  return tovrik::RunTovrik(argc, argv);
}
