// Where the client saves its canvas: F5, and a lost connection.
#pragma once

#include <string>

// The first "images/canvas-<n>.png", n = 1, 2, 3 ..., with no directory entry
// of that name (a dangling link is one), searched afresh on every call. The
// folder "images" is not created.
std::string first_free_png_name();
