#pragma once

// The input levels of the stand-in's interface, each port's its own, so that
// a reader can tell whose levels a read gave.
inline unsigned char StandInLevel(int port, int channel)
{
    return (unsigned char)(port == 0 ? channel * 7 + 3 : 255 - channel * 5);
}
