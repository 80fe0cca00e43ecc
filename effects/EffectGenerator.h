#pragma once

// Computes effects into per-beam step data; one instance lives in the show.
class CEffectGenerator {
public:
    void Release(bool /*all*/) {}
};
