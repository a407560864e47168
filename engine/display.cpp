/*
 * Defines the shared display surface pointer, null until start-up assigns it.
 */
#include "engine/display.h"

SDL_Surface* screen = nullptr;
