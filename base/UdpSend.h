#pragma once
#include <QtGlobal>
#include <arpa/inet.h>
#include <cstddef>
#include <netinet/in.h>
#include <sys/socket.h>

// One datagram straight to a bound socket's descriptor, for the per-tick
// senders: QUdpSocket::writeDatagram allocates on every call. ipv4 is in host
// order. False when the descriptor is not open or fewer bytes went out.
inline bool SendUdpTo(qintptr descriptor, quint32 ipv4, quint16 port, const void* data, std::size_t size)
{
    if (descriptor < 0)
        return false;
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(ipv4);
    const ssize_t sent = ::sendto(int(descriptor), data, size, 0, reinterpret_cast<sockaddr const*>(&to), sizeof to);
    return sent >= 0 && std::size_t(sent) == size;
}
