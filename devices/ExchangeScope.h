#pragma once
#include "DeviceManager.h"

// Ends the exchange however the transport's steps return.
struct ExchangeScope {
    CDeviceManager& manager;
    ~ExchangeScope() { manager.EndExchange(); }
};

// Keeps every record removed meanwhile alive until the outermost holder
// returns: a command may use its record after an exchange that dropped it.
struct RecordHold {
    explicit RecordHold(CDeviceManager& manager)
        : manager(manager)
    {
        manager.HoldRecords();
    }
    ~RecordHold() { manager.ReleaseRecords(); }
    RecordHold(RecordHold const&) = delete;
    RecordHold& operator=(RecordHold const&) = delete;
    CDeviceManager& manager;
};
