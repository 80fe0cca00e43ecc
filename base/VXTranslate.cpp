#include "VXTranslate.h"
#include <QHash>

QString CVXTranslate::GetVXWord(int line)
{
    static const QHash<int, QString> english = {
        {1, "Loops"}, {2, "Next"}, {125, "Static"}, {126, "Dynamic"}, {134, "Stop"},
        {186, "Always loop"},
        {460, "Release all scenes playing on identical channel(s)"},
        {461, "Don't release any scene, the last scene triggered has the priority"},
        {462, "Release all the scenes with the same 'Release Mode' (Release Auto)"},
        {463, "Release all playing scenes"},
        {464, "Release the scenes in the list if they are playing"},
    };
    return english.value(line);
}
