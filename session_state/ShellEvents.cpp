#include "session_state/ShellEvents.h"

ShellEvents &ShellEvents::instance()
{
    static ShellEvents events;
    return events;
}
