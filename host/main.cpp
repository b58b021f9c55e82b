// The program takes no options: everything it does is fixed by the demo
// script, and its files are read from the working directory.
#include "host/demo_entry.h"

#ifndef VELMORRA_FULLSCREEN
#define VELMORRA_FULLSCREEN 0
#endif

int main() { runDemo(VELMORRA_FULLSCREEN != 0); }
