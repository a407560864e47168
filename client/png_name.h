// Where the client saves its canvas: F5, and a lost connection.
#pragma once

#include <string>

class Canvas;

// "images/canvas-<number>.png"
std::string png_name(int number);
// The first number from `from` up whose name has no directory entry (a
// dangling link is one), searched afresh on every call.
int first_free_png_number(int from);

using PngNumberSearch = int (*)(int from);

// Saves the canvas under the first free name. Another program (a client
// started from the same folder) may take that name between the search and the
// save: the save then goes on to the next free name, until it is written or
// fails for another reason. The name written, or "" when the save failed, which
// the canvas has reported. The folder "images" is not created.
std::string save_png_under_free_name(Canvas& canvas,
                                     PngNumberSearch search = first_free_png_number);
