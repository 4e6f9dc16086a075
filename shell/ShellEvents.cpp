#include "shell/ShellEvents.h"

ShellEvents &ShellEvents::instance()
{
    static ShellEvents events;
    return events;
}
