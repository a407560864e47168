// The tool buttons' pictures: three opaque 34 x 34 backgrounds (up, pressed,
// hovered) and two 22 x 22 icons with alpha, a spray can and a paintbrush.
#pragma once

#include "image.h"

enum class ButtonLook { up, down, hover };

Image make_button_background(ButtonLook look);
Image make_airbrush_icon();
Image make_paintbrush_icon();
