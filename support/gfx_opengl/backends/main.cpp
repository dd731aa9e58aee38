// The entry point of every platform that starts a program by main (Linux, the
// browser, the null backend); linked into the program alone, since the tools
// and tests have their own.
#include "support/gfx_opengl/entry.h"

int main(int argc, char** argv) { return program_main(argc, argv); }
