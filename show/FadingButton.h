#pragma once
#include <QList>
#include <QRect>
#include <QString>

class CPage;
class CScene;

// A stored selection of the fading window: the checked scenes of its fade-out
// list and of its fade-in list, each with its page (parallel lists).
class CFadingButton {
public:
    int pos = -1;
    QString name;
    QRect rect;
    QList<CPage*> outPages;
    QList<CScene*> outScenes;
    QList<CPage*> inPages;
    QList<CScene*> inScenes;

    explicit CFadingButton(QString const& buttonName) : name(buttonName) {}
    CFadingButton(CFadingButton const&) = delete;
    CFadingButton& operator=(CFadingButton const&) = delete;

    // Drops every entry of a scene that is about to be deleted.
    void RemoveScene(CScene* scene)
    {
        RemoveFrom(outPages, outScenes, scene);
        RemoveFrom(inPages, inScenes, scene);
    }

private:
    static void RemoveFrom(QList<CPage*>& pages, QList<CScene*>& scenes, CScene* scene)
    {
        for (int i = scenes.size() - 1; i >= 0; i--)
            if (scenes[i] == scene) {
                scenes.removeAt(i);
                if (i < pages.size())
                    pages.removeAt(i);
            }
    }
};
