#pragma once

// Builds the frames of a three-colour sequence; its modes come with the
// sequence computation.
class CTrichroGenerator {
};
