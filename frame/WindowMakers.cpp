#include "frame/WindowMakers.h"

namespace frame {

WindowMakers &windowMakers()
{
    static WindowMakers makers;
    return makers;
}

} // namespace frame
