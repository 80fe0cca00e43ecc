#include "Page.h"
#include "Scene.h"
#include "Show.h"
#include "VXTypes.h"

int CShow::GetEditChanMode() const
{
    if (!editScene)
        return chanLive;
    if (!editScene->IsEffect()) {
        // A scene playing on the current page is overridden live, not edited.
        return curPage && curPage->IsPlaying(editScene) ? chanOff : chanOn;
    }
    // An effect scene refuses levels only when the edited effect (other than
    // a curve or a preset effect) cannot be applied to a selected fixture.
    // The effect generator binds no edited effect yet, so it takes them.
    return chanOn;
}
