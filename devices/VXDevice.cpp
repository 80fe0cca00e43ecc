/*
 * Fills in the records of open interfaces: each transport's constructor goes through the base,
 * which numbers the record.
 */
#include "VXDevice.h"

CSaConfig::CSaConfig(bool hasPortB)
    : portB(hasPortB ? 1 : 0), clockTime(QTime::currentTime()), clockDate(QDate::currentDate())
{
}

namespace {
// Incremented before use, so the first record gets key 1.
quint64 lastKey = 0;
}

CVXDevice::CVXDevice(eDeviceCom transport, int keyIndex)
    : key(++lastKey), transport(transport), keyIndex(keyIndex)
{
}

CVXDevice::~CVXDevice()
{
    delete saConfig;
}

CUsbDevice::CUsbDevice(int ftdiIndex, void* handle, unsigned long productId, int keyIndex)
    : CVXDevice(DeviceUsb, keyIndex), ftdiIndex(ftdiIndex), handle(handle), productId(productId)
{
}

CWifiDevice::CWifiDevice(QString const& ipAddress, int keyIndex)
    : CVXDevice(DeviceWifi, keyIndex), ipAddress(ipAddress), hostAddress(ipAddress)
{
    bool isV4 = false;
    const quint32 v4 = hostAddress.toIPv4Address(&isV4);
    // With 0, SendToDevice skips the descriptor and sends to hostAddress through the socket.
    ipv4 = isV4 ? v4 : 0;
}
