// Art-Net datagrams as the node search receives them: each piece of the
// input is one datagram from a sender the input picks (on the local network
// or outside it). The nodes found are then saved as the settings keep them
// and read back.
#include "Common/ArtNet/ArtNetManager.h"
#include "FuzzInput.h"
#include <QHostAddress>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitFuzzApplication(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzInput in(data, size);
    // Never connected: no socket, the datagrams go straight to the parser.
    CArtNetManager manager(1 + in.Below(32), 0);
    while (!in.AtEnd()) {
        quint32 sender = 2u << 24;
        sender |= quint32(in.Byte()) << 8;
        sender |= in.Byte();
        int length = in.Byte();
        length |= in.Byte() << 8;
        manager.analysePacket(in.Bytes(std::size_t(length)), QHostAddress(sender));
    }
    const int found = manager.GetNbNodes();
    for (int i = 0; i < found; i++) {
        CArtNetNode* node = manager.GetNode(i);
        const CArtNetNode again(node->SaveNode());
        for (int p = 0; p < again.ports.size(); p++)
            (void)CArtNetPort(again.ports[p].SavePort()).universeIndex;
        manager.AddVirtualNode(again);
    }
    return 0;
}
