/*
 * Passes the process arguments to run_app and returns its exit code.
 */
#include "main/run_app.h"

int main(int argc, char** argv) { return mirabont::run_app(argc, argv); }
