#include "icons.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const int kButtonSize = 34;
const int kIconSize = 22;
const int kSubsamples = 4;  // per axis, for anti-aliased edges

struct Vec {
    double x, y;
};
Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y};
}
Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y};
}
Vec operator*(Vec a, double k)
{
    return {a.x * k, a.y * k};
}
double dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y;
}
double length(Vec a)
{
    return std::sqrt(dot(a, a));
}

struct Colour {
    double r, g, b;
};
Colour scaled(Colour c, double k)
{
    return {std::min(255.0, c.r * k), std::min(255.0, c.g * k), std::min(255.0, c.b * k)};
}
Colour mixed(Colour a, Colour b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Signed distance to a shape: negative inside.
using Shape = std::function<double(Vec)>;
using Paint = std::function<Colour(Vec)>;

Shape rounded_box(double left, double top, double right, double bottom, double radius)
{
    return [=](Vec p) {
        Vec c = {(left + right) / 2, (top + bottom) / 2};
        Vec half = {(right - left) / 2 - radius, (bottom - top) / 2 - radius};
        Vec q = {std::fabs(p.x - c.x) - half.x, std::fabs(p.y - c.y) - half.y};
        Vec outside = {std::max(q.x, 0.0), std::max(q.y, 0.0)};
        return length(outside) + std::min(std::max(q.x, q.y), 0.0) - radius;
    };
}

Shape circle(Vec centre, double radius)
{
    return [=](Vec p) { return length(p - centre) - radius; };
}

// A segment from a to b whose radius runs from ra to rb, with round ends.
Shape tapered(Vec a, Vec b, double ra, double rb)
{
    return [=](Vec p) {
        Vec ab = b - a;
        double t = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
        return length(p - (a + ab * t)) - (ra + (rb - ra) * t);
    };
}

Shape united(Shape a, Shape b)
{
    return [=](Vec p) { return std::min(a(p), b(p)); };
}

// Composites paint inside shape (grown by grow pixels) over the image, RGBA
// rows of width * 4 bytes, straight alpha. Per pixel, with a = opacity *
// covered samples / kSubsamples^2 and d = dst alpha / 255:
// out_a = a + d (1 - a); out = (src a + dst d (1 - a)) / out_a, rounded.
void fill(Image& image, const Shape& shape, const Paint& paint, double grow = 0.0,
          double opacity = 1.0)
{
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            int inside = 0;
            Vec centre = {x + 0.5, y + 0.5};
            for (int sy = 0; sy < kSubsamples; ++sy)
                for (int sx = 0; sx < kSubsamples; ++sx) {
                    Vec p = {x + (sx + 0.5) / kSubsamples, y + (sy + 0.5) / kSubsamples};
                    if (shape(p) < grow)
                        ++inside;
                }
            if (inside == 0)
                continue;
            double a = opacity * inside / (kSubsamples * kSubsamples);
            Colour c = paint(centre);
            Rgba d = image.get(x, y);
            double da = d.a / 255.0;
            double oa = a + da * (1 - a);
            auto channel = [&](double s, uint8_t dst) {
                return static_cast<uint8_t>(std::lround((s * a + dst * da * (1 - a)) / oa));
            };
            image.set(x, y,
                      Rgba{channel(c.r, d.r), channel(c.g, d.g), channel(c.b, d.b),
                           static_cast<uint8_t>(std::lround(oa * 255))});
        }
    }
}

Paint solid(Colour c)
{
    return [=](Vec) { return c; };
}

// Light from the upper left across a cylinder lying along u (0..1 across it).
double cylinder_light(double u)
{
    return 0.62 + 0.5 * std::cos((std::clamp(u, 0.0, 1.0) - 0.3) * 2.6);
}

struct Bevel {
    Colour border;
    Colour light;  // top and left inner edge
    Colour dark;   // bottom and right inner edge
    Colour face_top;
    Colour face_bottom;
};

Bevel bevel_of(ButtonLook look)
{
    if (look == ButtonLook::hover)
        return {{70, 104, 168}, {255, 255, 255}, {146, 164, 200}, {242, 247, 255}, {200, 216, 242}};
    if (look == ButtonLook::down)
        return {{84, 84, 92}, {128, 128, 136}, {226, 226, 230}, {178, 178, 186}, {206, 206, 212}};
    return {{104, 104, 112}, {252, 252, 252}, {150, 150, 158}, {238, 238, 240}, {204, 204, 210}};
}

}  // namespace

Image make_button_background(ButtonLook look)
{
    const Bevel bevel = bevel_of(look);
    Image image(kButtonSize, kButtonSize);
    const int last = kButtonSize - 1;
    // Rings from the edge: border, then light (top, left) or dark (bottom,
    // right); inside, face = top + (bottom - top) * (y - 2) / 29, rounded.
    for (int y = 0; y < kButtonSize; ++y) {
        for (int x = 0; x < kButtonSize; ++x) {
            Colour c;
            if (x == 0 || y == 0 || x == last || y == last)
                c = bevel.border;
            else if (x == 1 || y == 1)
                c = bevel.light;
            else if (x == last - 1 || y == last - 1)
                c = bevel.dark;
            else
                c = mixed(bevel.face_top, bevel.face_bottom, (y - 2) / double(kButtonSize - 5));
            // Corners in between border and face read as slightly rounded.
            bool corner = (x == 0 || x == last) && (y == 0 || y == last);
            if (corner)
                c = mixed(bevel.border, bevel.face_top, 0.5);
            image.set(x, y,
                      Rgba{static_cast<uint8_t>(std::lround(c.r)),
                           static_cast<uint8_t>(std::lround(c.g)),
                           static_cast<uint8_t>(std::lround(c.b)), 255});
        }
    }
    return image;
}

Image make_airbrush_icon()
{
    Image image(kIconSize, kIconSize);
    const Colour outline = {44, 30, 30};
    const Colour paint = {214, 48, 40};
    const Colour label = {240, 230, 204};
    const Colour metal = {186, 188, 198};
    const double body_left = 2.5, body_right = 12.5;

    Shape body = united(rounded_box(body_left, 9.0, body_right, 21.0, 1.8),
                        rounded_box(body_left + 1.0, 7.2, body_right - 1.0, 11.0, 2.4));
    Shape cap = rounded_box(5.0, 3.8, 10.0, 8.0, 0.8);
    Shape nozzle = rounded_box(9.5, 4.6, 12.2, 6.6, 0.4);

    Paint can = [=](Vec p) {
        double light = cylinder_light((p.x - body_left) / (body_right - body_left));
        bool on_label = p.y > 13.0 && p.y < 17.5;
        return scaled(on_label ? label : paint, light);
    };
    Paint valve = [=](Vec p) { return scaled(metal, cylinder_light((p.x - 5.0) / 5.0)); };

    fill(image, united(united(body, cap), nozzle), solid(outline), 1.0);
    fill(image, body, can);
    fill(image, cap, valve);
    fill(image, nozzle, solid({70, 70, 78}));
    // A stripe on the label so it reads as a printed can, not a block.
    fill(image, rounded_box(body_left + 1.5, 14.6, body_right - 2.5, 15.9, 0.6),
         solid({190, 60, 50}));

    // The spray: a cone of droplets fading with distance from the nozzle.
    struct Drop {
        Vec at;
        double radius;
    };
    const Drop drops[] = {
        {{14.2, 5.6}, 0.9},  {{15.9, 3.9}, 0.85},  {{16.1, 7.4}, 0.85}, {{17.7, 5.5}, 0.8},
        {{18.2, 2.3}, 0.75}, {{18.4, 8.9}, 0.75},  {{19.8, 4.2}, 0.7},  {{20.0, 6.9}, 0.7},
        {{20.4, 0.9}, 0.65}, {{20.6, 10.4}, 0.65}, {{16.6, 1.2}, 0.6},  {{16.8, 10.2}, 0.6},
    };
    for (const Drop& d : drops) {
        double fade = 1.0 - (d.at.x - 13.0) / 12.0;
        fill(image, circle(d.at, d.radius + 0.2), solid(paint), 0.0, std::clamp(fade, 0.6, 1.0));
    }
    return image;
}

Image make_paintbrush_icon()
{
    Image image(kIconSize, kIconSize);
    const Colour outline = {40, 32, 28};
    const Colour paint = {36, 104, 214};
    const Colour bristles = {92, 64, 44};
    const Colour metal = {196, 198, 208};
    const Colour wood = {196, 128, 60};

    const Vec tip = {3.0, 19.0};
    const Vec along = Vec{1.0, -1.0} * (1.0 / std::sqrt(2.0));
    const Vec across = Vec{1.0, 1.0} * (1.0 / std::sqrt(2.0));  // toward the lower right
    auto at = [&](double s) { return tip + along * s; };
    const double bristle_end = 6.8, ferrule_end = 10.6, handle_end = 21.2;

    Shape brush_bristles = tapered(at(0.0), at(bristle_end), 0.5, 2.5);
    Shape ferrule = tapered(at(bristle_end), at(ferrule_end), 2.6, 2.4);
    Shape handle = tapered(at(ferrule_end), at(handle_end), 1.9, 1.5);

    // Light from the upper left: the side away from `across` is brighter.
    auto lit = [&](Colour c, double radius) {
        return [=](Vec p) {
            double v = dot(p - tip, across) / radius;  // -1 upper left .. 1 lower right
            return scaled(c, cylinder_light((v + 1.0) / 2.0));
        };
    };
    Paint bristle_paint = [&](Vec p) {
        double s = dot(p - tip, along);
        Colour c = s < 3.0 ? paint : mixed(paint, bristles, std::min(1.0, (s - 3.0) / 1.2));
        return lit(c, 2.5)(p);
    };

    fill(image, united(united(brush_bristles, ferrule), handle), solid(outline), 1.0);
    fill(image, handle, lit(wood, 1.9));
    fill(image, ferrule, lit(metal, 2.6));
    fill(image, brush_bristles, bristle_paint);
    // The crimp rings of the ferrule.
    for (double s : {bristle_end + 1.2, ferrule_end - 1.0})
        fill(
            image,
            [&, s](Vec p) {
                double d = dot(p - tip, along) - s;
                double off = std::fabs(dot(p - tip, across));
                return std::max(std::fabs(d) - 0.35, off - 2.6);
            },
            solid({120, 122, 134}));
    return image;
}
