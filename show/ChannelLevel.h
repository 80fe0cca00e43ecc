#pragma once

// One stored level: universe (-1 when channel is an index in a profile mode),
// channel and level.
struct channelLevel {
    int universe = 0;
    int channel = 0;
    unsigned char level = 0;
};
