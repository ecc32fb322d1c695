/*
 * Gives touch phases and system event types their text names, each spelled like its enumerator.
 */
#include "platform/input/InputEvents.h"

namespace kv {

const char* touchPhaseName(TouchPhase phase)
{
    switch (phase) {
    case TouchPhase::began: return "began";
    case TouchPhase::moved: return "moved";
    case TouchPhase::ended: return "ended";
    case TouchPhase::cancelled: return "cancelled";
    }
    // Only a value outside the enumerators gets here; callers then receive an empty string, not
    // null.
    return "";
}

const char* systemEventName(SystemEventType type)
{
    switch (type) {
    case SystemEventType::applicationStart: return "applicationStart";
    case SystemEventType::applicationSuspend: return "applicationSuspend";
    case SystemEventType::applicationResume: return "applicationResume";
    case SystemEventType::applicationExit: return "applicationExit";
    }
    return "";
}

} // namespace kv
