#pragma once

// Builds the frames of matrix animations and texts; its frame storage comes
// with the matrix animations.
class CMatrixGenerator {
};
