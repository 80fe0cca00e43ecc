/*
 * Stores the host's arguments, has the show fit the copy's fixtures to the selection, and then
 * gives the copy to the generator.
 */
#include "EffectWnd.h"
#include "effects/EffectGenerator.h"
#include "show/Show.h"

void CEffectWnd::BindCopy(CEffect* copy, CEffectGenerator* generator, CColorPresetCtrl* colorCtrl,
                          CTimeWidget* timeWidget, bool isEffectScene)
{
    m_pGenerator = generator;
    m_pTimeWidget = timeWidget;
    m_pColorCtrl = colorCtrl;
    m_bEffectScene = isEffectScene;
    pShow->UpdateSelectedEffectFixtures(copy, isEffectScene, false);
    m_pGenerator->SetEffect(copy);
}
