/*
 * Hands the command line to the runner and exits with its result.
 */
#include "Runner.h"

int main(int argc, char** argv) { return bearworld::RunMain(argc, argv); }
