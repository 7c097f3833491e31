// The one held-key source of the process.
#include "platform/common/heldkeys.h"

namespace {

HeldKeySource source = nullptr;

}   // namespace

void setHeldKeySource(HeldKeySource newSource)
{
    source = newSource;
}

HeldKeySource heldKeySource()
{
    return source;
}
