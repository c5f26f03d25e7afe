// The process-wide Flash decision state.
#include "flash/flash_state.h"

FlashState& flashState()
{
    static FlashState state;
    return state;
}

std::int32_t& knownFlashMajorVersion()
{
    static std::int32_t major = kFlashVersionUnknown;
    return major;
}
