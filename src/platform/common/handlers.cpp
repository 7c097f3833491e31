// The handler setters of the framework, one set for every platform.
#include "platform/common/handlers.h"

namespace {

// Every setter goes through the one template below, which tells the watch first and then writes
// the slot; a platform's loop reads the slots back through frameworkHandlers(). The watch is kept
// apart from the record, so clearFrameworkHandlers() leaves it in place.
FrameworkHandlers handlers;
SetterWatch watch = nullptr;

template <typename Handler>
void set(Handler FrameworkHandlers::*slot, Handler handler, const char* setter)
{
    // Told of every call, even one that sets null or the handler already there.
    if (watch != nullptr)
        watch(setter);
    handlers.*slot = handler;
}

}   // namespace

const FrameworkHandlers& frameworkHandlers()
{
    // The live record, not a copy: a caller that keeps the reference sees later setter calls.
    return handlers;
}

void clearFrameworkHandlers()
{
    handlers = FrameworkHandlers{};
}

void watchHandlerSetters(SetterWatch newWatch)
{
    watch = newWatch;
}

void setDrawHandler(void (*handler)())
{
    set(&FrameworkHandlers::draw, handler, "setDrawHandler");
}
void setUpdateHandler(void (*handler)())
{
    set(&FrameworkHandlers::update, handler, "setUpdateHandler");
}
void setKeyDownHandler(void (*handler)(const InputEvent&))
{
    set(&FrameworkHandlers::keyDown, handler, "setKeyDownHandler");
}
void setMouseDownHandler(void (*handler)(const InputEvent&))
{
    set(&FrameworkHandlers::mouseDown, handler, "setMouseDownHandler");
}
void setModeSwitchHandler(void (*handler)(int32_t, int32_t))
{
    set(&FrameworkHandlers::modeSwitch, handler, "setModeSwitchHandler");
}
void setSuspendHandler(int32_t (*handler)(int32_t))
{
    set(&FrameworkHandlers::suspend, handler, "setSuspendHandler");
}
void setActivateHandler(void (*handler)(int32_t))
{
    set(&FrameworkHandlers::activate, handler, "setActivateHandler");
}
