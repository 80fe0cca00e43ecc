#pragma once
#include "DeviceManager.h"

// Ends the exchange however the transport's steps return.
struct ExchangeScope {
    CDeviceManager& manager;
    ~ExchangeScope() { manager.EndExchange(); }
};
