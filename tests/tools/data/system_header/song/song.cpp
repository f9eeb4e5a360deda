// Calls the real machine from the program.
#include <SDL.h>
