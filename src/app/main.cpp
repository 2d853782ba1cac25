/*
 * Hands the process arguments to MAIN and returns its exit code.
 */
#include "app/startup.h"

int main(int argc, char** argv) { return kv::app::MAIN(argc, argv); }
