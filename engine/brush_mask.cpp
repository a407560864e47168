#include "engine/brush_mask.h"

#include "engine/brush.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The bell curve of the fall-off: 1 at 0, 0.5 at +-0.5, 0 at +-1.
double gauss(double f)
{
    if (f < -0.5) {
        const double g = -1.0 - f;
        return 2.0 * g * g;
    }
    if (f < 0.5)
        return 1.0 - 2.0 * f * f;
    const double g = 1.0 - f;
    return 2.0 * g * g;
}

// Exact halves go away from zero, for the table values and the table index
// alike, on every client.
int round_to_int(double v)
{
    return static_cast<int>(std::round(v));
}

struct FallOff {
    double radius;
    double exponent;

    double operator()(double d) const
    {
        return radius >= d ? gauss(std::pow(d / radius, exponent)) : 0.0;
    }
};

// Samples at 0.2 pixel, smoothed by a box of five samples; 51 per full sample.
std::unique_ptr<uint8_t[]> fall_off_table(float radius, float hardness, int len)
{
    std::unique_ptr<uint8_t[]> table(new uint8_t[static_cast<size_t>(len)]());
    const double soft = 1.0 - hardness;
    const FallOff F{radius, soft >= 4e-7 ? 0.4 / soft : 1.0e6};

    double b[5];
    for (int i = 0; i < 5; ++i)
        b[i] = F(std::abs((i + 0.5) / 5 - 0.5));
    double sum = b[0] + b[1] + b[2] + b[3] + b[4];

    double d = 0.4;
    // For radius >= 0 the loop ends below 5 * radius + 5, inside the table;
    // x < len only guards that.
    for (int x = 0; x < len && (radius > d || sum > 1e-5); ++x) {
        const int k = x % 5;
        sum = sum - b[k];
        b[k] = F(d);
        sum = sum + b[k];
        d = d + 0.2;
        table[x] = static_cast<uint8_t>(round_to_int(sum * 51.0));
    }
    return table;
}

// Half sizes of the mask before they become ints. Bounds are checked on these
// doubles, so a huge or NaN size never reaches an int conversion.
struct HalfSize {
    double hw;
    double hh;
};

HalfSize half_size(int shape, int spikes, float radius, double sr, double xx, double yx, double xy,
                   double yy)
{
    if (spikes > 2) {
        const float r2 = radius * radius;
        const double h = std::ceil(std::sqrt(r2 + sr * sr));
        return HalfSize{h, h};
    }
    switch (shape) {
    case 0:
        return HalfSize{std::ceil(std::sqrt(xx * xx + yx * yx)),
                        std::ceil(std::sqrt(xy * xy + yy * yy))};
    case 1:
        return HalfSize{std::ceil(std::abs(xx) + std::abs(yx)),
                        std::ceil(std::abs(xy) + std::abs(yy))};
    default:
        return HalfSize{std::ceil(std::max(std::abs(xx), std::abs(yx))),
                        std::ceil(std::max(std::abs(xy), std::abs(yy)))};
    }
}

bool accepted(float radius, float hardness, float aspect_ratio, float angle, int spikes)
{
    return std::isfinite(radius) && std::isfinite(hardness) && std::isfinite(aspect_ratio) &&
           std::isfinite(angle) && radius >= 0.0f && radius <= kMaxBrushRadius &&
           spikes <= kMaxBrushSpikes;
}

}  // namespace

std::unique_ptr<GrayscaleBuffer> generate_brush_mask(int shape, int spikes, float radius,
                                                     float hardness, float aspect_ratio,
                                                     float angle)
{
    if (shape < 0 || shape > 2)
        return nullptr;
    if (!accepted(radius, hardness, aspect_ratio, angle, spikes))
        return nullptr;

    const double a = angle * 2.0 * kPi / 360.0;
    const double s = std::sin(a);
    const double c = std::cos(a);
    const float sr_f = radius / aspect_ratio;
    const double sr = sr_f;
    const double xx = c * radius;
    const double yx = s * sr;
    const double xy = -s * radius;
    const double yy = c * sr;

    const HalfSize half = half_size(shape, spikes, radius, sr, xx, yx, xy, yy);
    const double max_half = (kMaxBrushMaskSide - 1) / 2;
    // !(<=) also refuses NaN (aspect ratio 0 with radius 0).
    if (!(half.hw <= max_half) || !(half.hh <= max_half))
        return nullptr;
    const int hw = static_cast<int>(half.hw);
    const int hh = static_cast<int>(half.hh);
    const int width = 2 * hw + 1;
    const int height = 2 * hh + 1;
    const double work = double(width) * double(height) * (spikes > 2 ? spikes + 20.0 : 10.0);
    if (work > kMaxBrushMaskWork)
        return nullptr;

    std::unique_ptr<GrayscaleBuffer> mask = std::make_unique<GrayscaleBuffer>(width, height, 0);

    const double c1 = std::ceil(radius + 1.0);
    const int len = static_cast<int>(std::ceil(1.0 + std::sqrt(c1 * c1 + c1 * c1)) * 5.0);
    const std::unique_ptr<uint8_t[]> table = fall_off_table(radius, hardness, len);

    const bool turn = spikes > 2;
    const double cs = turn ? std::cos(-2.0 * kPi / spikes) : 1.0;
    const double ss = turn ? std::sin(-2.0 * kPi / spikes) : 0.0;
    const double wedge = turn ? kPi / spikes : 0.0;
    const double spike_angle = turn ? 2.0 * kPi / spikes : 0.0;
    const bool even = spikes % 2 == 0;
    const float reach = radius + 1.0f;

    uint8_t* const centre = mask->data.get() + static_cast<size_t>(hh) * width + hw;
    // value(x, y) = table[round(5 * distance)] while distance < radius + 1, else 0,
    // distance measured after rotating by the angle and, with spikes, turning back
    // into the wedge around the axis. One byte per value, rows of width values,
    // centre at (hw, hh). Even spike counts compute rows 0..hh and write each
    // value also at the point mirror (-x, -y), right after it. The index stays
    // below 5 * (radius + 1) + 1 <= len.
    for (int y = even ? 0 : -hh; y <= hh; ++y) {
        uint8_t* const row = centre + static_cast<ptrdiff_t>(y) * width;
        uint8_t* const mirror = centre - static_cast<ptrdiff_t>(y) * width;
        for (int x = -hw; x <= hw; ++x) {
            double tx = c * x - s * y;
            double ty = std::abs(s * x + c * y);
            if (turn) {
                double t = std::atan2(ty, tx);
                while (t > wedge) {
                    const double nx = tx * cs - ty * ss;
                    const double ny = tx * ss + ty * cs;
                    tx = nx;
                    ty = ny;
                    t = t - spike_angle;
                }
            }
            ty = ty * aspect_ratio;
            double distance;
            if (shape == 0)
                distance = std::sqrt(tx * tx + ty * ty);
            else if (shape == 1)
                distance = std::max(std::abs(tx), std::abs(ty));
            else
                distance = std::abs(tx) + std::abs(ty);
            const uint8_t value = distance < reach ? table[round_to_int(distance * 5.0)] : 0;
            row[x] = value;
            if (even)
                mirror[-x] = value;
        }
    }
    return mask;
}
