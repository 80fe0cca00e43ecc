// Reading an older player-format show into the emptied show.
#include "VextorFile.h"
#include "show/Show.h"

// Until the older format is read, such a file is refused and the caller
// falls back to the empty show.
bool CShow::ReadVextorShow(CVextorFile&, bool)
{
    return false;
}
