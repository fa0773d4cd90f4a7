// The web page's entry point.  A run that has slept, as every run in the
// page does, returns from main long after the browser's call into it, which
// no longer sees the value: the exit code reaches the page through exit().
#include <cstdlib>

#include "app/driver.h"

int main(int argc, char** argv) { std::exit(fl::Main(argc, argv)); }
