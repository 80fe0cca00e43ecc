#pragma once
#include "VXFile.h"

// An older player-format show (kv1, kv2, vxs), read and imported only.
class CVextorFile : public CVXFile {
};
