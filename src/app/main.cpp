/*
 * Hands the command line to fl::Main and returns its exit code.
 */
#include "app/driver.h"

int main(int argc, char** argv) { return fl::Main(argc, argv); }
