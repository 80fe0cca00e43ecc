/*
 * Has the matrix generator render the effect's text and hands the frames over for storing.
 */
#include "EffectGenerator.h"
#include "EffectKinds.h"

void CEffectGenerator::ComputeMatrixTextEffect()
{
    auto* e = static_cast<CMatrixTextEffect*>(effect);
    StoreMatrixFrames(matrixGen.Text(nbRows, nbCols, e->text, e->font, e->hOffset, e->vOffset, e->direction,
                                     e->textColor, e->backColor));
}
