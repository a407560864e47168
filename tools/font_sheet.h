// The console's 8 x 8 font: cell i holds character code i for the blank to
// '~', cell 0 the mark for characters the font lacks; 16 cells a row.
#pragma once

#include "image.h"

Image make_font_sheet();
