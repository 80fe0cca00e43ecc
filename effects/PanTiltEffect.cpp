#include "PanTiltEffect.h"

CPanTiltEffect::CPanTiltEffect(CPanTiltEffect const* src)
    : CEffect(src), shape(src->shape), start(src->start), nbCtrlPoints(src->nbCtrlPoints), nbPoints(src->nbPoints),
      nbPointsPerCtrl(src->nbPointsPerCtrl), fade(src->fade), offsetX(src->offsetX), offsetY(src->offsetY),
      reverse(src->reverse),
      // A file may hold counts that disagree with the stored points: never
      // read past them.
      ctrlX(src->ctrlX.mid(0, qMax(0, src->nbCtrlPoints))), ctrlY(src->ctrlY.mid(0, qMax(0, src->nbCtrlPoints))),
      pointX(src->pointX.mid(0, qMax(0, src->nbPoints))), pointY(src->pointY.mid(0, qMax(0, src->nbPoints)))
{
}

QString CPanTiltEffect::GetDefaultName() const
{
    return NameOf(shape, {"Random", "Lines", "Circle", "Star", "Cross", "Flower", "Vortex"}, "Pan Tilt");
}
