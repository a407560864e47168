#include "client/slider_callbacks.h"

#include "client/controller.h"
#include "client/globals.h"

namespace {

// Every slider value lies below 2^24, so the int-to-float step is exact and the
// quotient is the float nearest value / 1000. The slider keeps the range.
float thousandths(int value)
{
    return static_cast<float>(value) / 1000.0f;
}

}  // namespace

void RadiusCallback::on_change(int value)
{
    controller->set_radius(thousandths(value));
}

void SpikeCallback::on_change(int value)
{
    controller->set_spikes(value);
}

void HardnessCallback::on_change(int value)
{
    controller->set_hardness(thousandths(value));
}

void AspectRatioCallback::on_change(int value)
{
    controller->set_aspect_ratio(thousandths(value));
}

void AngleCallback::on_change(int value)
{
    controller->set_angle(thousandths(value));
}
