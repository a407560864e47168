// The widgets' display: 800 x 600, as the client's window starts.
#pragma once

#include "tests/support/display.h"

class DisplayFixture : public DisplayTest {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    DisplayFixture() : DisplayTest(kWidth, kHeight) {}
};
