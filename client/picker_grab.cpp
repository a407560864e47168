/*
 * Decides from button and motion events when a picker picks, and grabs or releases the mouse.
 */
#include "client/picker_grab.h"

#include "client/globals.h"

bool picker_press(Widget& picker, bool& grabbed, const ButtonEvent& e)
{
    if (e.button != 1)
        return false;
    // Any state other than 1 counts as a release.
    if (e.state != 1) {
        grabbed = false;
        widget_manager->release(&picker);
        return false;
    }
    grabbed = true;
    picker.set_dirty(true);
    widget_manager->grab(&picker);
    return true;
}

bool picker_drag(Widget& picker, bool grabbed)
{
    if (grabbed)
        picker.set_dirty(true);
    return grabbed;
}
