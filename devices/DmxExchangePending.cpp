// Waiting for the DMX exchange with the interfaces: until it is written, a
// universe neither goes out nor comes in, and both calls report failure.
#include "DeviceManager.h"

bool CDeviceManager::WriteDmxUniverse(CVXDevice*, int, bool, unsigned char*)
{
    return false;
}

bool CDeviceManager::ReadDmxUniverse(CVXDevice*, int, unsigned char*)
{
    return false;
}
