#pragma once

// Computes the waveform of one curve channel; its waveforms come with the
// curve computation.
class CCurveGenerator {
};
