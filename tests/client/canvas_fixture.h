// The globals remote painters draw into: a white canvas of the size given and
// no painters. TearDown frees them, also after an assertion ended a test early.
#pragma once

#include "client/canvas.h"
#include "client/client_painter.h"
#include "client/globals.h"

#include <gtest/gtest.h>

#include <SDL.h>

class CanvasFixture : public ::testing::Test {
protected:
    CanvasFixture(int width, int height) : width_(width), height_(height) {}

    void SetUp() override
    {
        SDL_Init(SDL_INIT_TIMER);
        canvas = new Canvas(width_, height_);
        canvas->clear();
        client_painters.clear();
    }

    void TearDown() override
    {
        client_painters.clear();
        delete canvas;
        canvas = nullptr;
        SDL_Quit();
    }

private:
    int width_;
    int height_;
};
