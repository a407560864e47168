// Mask generation with any parameters a remote client can send: the shape and
// spike count as ints, radius, hardness, aspect ratio and angle as floats from
// raw bits (NaN, infinities and denormals included). A mask that is made has
// odd sides within the limits, and the brush made from it spaces its stamps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/brush.h"
#include "engine/brush_mask.h"

namespace {

template <typename T> T take(const uint8_t*& data, std::size_t& size)
{
    T value{};
    std::size_t count = std::min(sizeof value, size);
    std::memcpy(&value, data, count);
    data += count;
    size -= count;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const int shape = take<int32_t>(data, size);
    const int spikes = take<int32_t>(data, size);
    const float radius = take<float>(data, size);
    const float hardness = take<float>(data, size);
    const float aspect_ratio = take<float>(data, size);
    const float angle = take<float>(data, size);

    Brush brush;
    brush.set_mask(generate_brush_mask(shape, spikes, radius, hardness, aspect_ratio, angle));
    const GrayscaleBuffer* mask = brush.mask();
    if (mask) {
        if (mask->width < 1 || mask->height < 1 || mask->width % 2 == 0 || mask->height % 2 == 0 ||
            mask->width > kMaxBrushMaskSide || mask->height > kMaxBrushMaskSide) {
            std::abort();
        }
        if (!(brush.spacing() > 0.0f) || brush.size() < 1)
            std::abort();
        // Every byte of the mask is readable (ASan checks the reads).
        volatile unsigned sum = 0;
        const std::size_t count = static_cast<std::size_t>(mask->width) * mask->height;
        for (std::size_t i = 0; i < count; ++i)
            sum = sum + mask->data[i];
    }
    return 0;
}
