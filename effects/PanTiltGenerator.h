#pragma once

class CPanTiltEffect;

// Builds the figure of a pan/tilt effect from its control points. The bound
// effect is not owned. The figure operations come with the pan/tilt figures;
// until then binding only remembers the effect.
class CPanTiltGenerator {
public:
    int size = 65535;   // side of the pan/tilt square
    int radius = 21845; // of the default figures
    CPanTiltEffect* effect = nullptr;

    void SetEffect(CPanTiltEffect* panTiltEffect) { effect = panTiltEffect; }
};
