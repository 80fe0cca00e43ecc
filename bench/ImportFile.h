#pragma once
// An older player's show of 3 scenes of 4 steps on `fixtures` RGB fixtures at
// the addresses of the largest rig's first ones: what an Import merges into it.
#include "tests/files/OldShow.h"

inline bool WriteThreeScenesToImport(QString const& path, int fixtures, QString* error = nullptr)
{
    OldShow old;
    QDomElement entry = old.Library({vxChannelRed, vxChannelGreen, vxChannelBlue});
    for (int i = 0; i < fixtures; i++)
        old.Fixture(entry, i + 1, i / 170, (i % 170) * 3);
    for (int s = 0; s < 3; s++) {
        QDomElement scene = old.Scene(false, QStringLiteral("Imported %1").arg(s + 1));
        for (int t = 0; t < 4; t++) {
            QDomElement step = old.Step(scene, 400, 600);
            for (int i = 0; i < fixtures; i++)
                old.StepFixt(step, i + 1, QByteArray(3, char((s * 4 + t + i) % 256)));
        }
    }
    QString reason;
    const bool written = old.file.Write(path, reason);
    if (error)
        *error = reason;
    return written;
}
