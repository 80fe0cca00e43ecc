#pragma once

// Makes VXApplicationFont (base/VXFonts.h) the font of every widget, in place
// of the fonts a desktop theme gives single classes such as buttons; called
// once, after the application object exists and before any window is built.
void VXSetApplicationFont();
