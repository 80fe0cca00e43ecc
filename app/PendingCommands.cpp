// Commands of the menus and the tool bar whose code is not written yet. Each
// does nothing until its own work replaces it here: printing and exporting
// the patch, the About box, the shortcut list and the manuals; adding a scene,
// the three release commands and the DMX levels monitor.
#include "Tavrex.h"
#include <QAction>

void Tavrex::Print() {}
void Tavrex::PrintPreview() {}
void Tavrex::SavePatch() {}
void Tavrex::About() {}
void Tavrex::OnShortCuts() {}
void Tavrex::OnManual1() {}
void Tavrex::OnManual2() {}
void Tavrex::OnManual3() {}
void Tavrex::OnManual4() {}
void Tavrex::OnManual5() {}
void Tavrex::OnManual6() {}
void Tavrex::OnManual7() {}
void Tavrex::OnManual8() {}
void Tavrex::OnManual9() {}
void Tavrex::OnManual10() {}

void Tavrex::AddScene() {}
void Tavrex::ReleaseScenes() {}
void Tavrex::ReleaseEffects() {}
void Tavrex::ReleaseLive() {}
void Tavrex::DmxLevels()
{
    // Triggering checks the action; it follows the monitor, which is not open.
    pDmxLevelsAct->setChecked(loop.dmxLevelsOpen);
}
