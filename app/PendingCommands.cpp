// Commands of the menus and the tool bar whose code is not written yet. Each
// does nothing until its own work replaces it here: adding a scene, the three
// release commands and the DMX levels monitor.
#include "Tavrex.h"
#include <QAction>

void Tavrex::AddScene() {}
void Tavrex::ReleaseScenes() {}
void Tavrex::ReleaseEffects() {}
void Tavrex::ReleaseLive() {}
void Tavrex::DmxLevels()
{
    // Triggering checks the action; it follows the monitor, which is not open.
    pDmxLevelsAct->setChecked(loop.dmxLevelsOpen);
}
