#pragma once
#include "effects/Effect.h"
#include "show/MainHooks.h"
#include <QString>
#include <QWidget>

class CPage;
class CScene;
class CEffectScene;

// What the pages window needs of the four editors it shows in place of the
// page view. Each editor overrides what it does; the rest does nothing.
class CLiveEditor : public QWidget {
    Q_OBJECT
public:
    // The views of the pages window; an editor is one of the last four.
    enum View { PageView = 0, SceneEditor = 1, EffectSceneEditor = 2, EffectEditor = 3, MasksEditor = 4 };

    using QWidget::QWidget;

    // Loading: a scene of a page, an effect scene, or one effect kind of a
    // scene for the effect editor; flag is kept and read back by the caller.
    virtual void SetScene(CPage*, CScene*, bool /*playing*/) {}
    virtual void SetEffectScene(CEffectScene*, bool /*flag*/) {}
    virtual void SetEffect(CScene*, eEffect, bool /*flag*/) {}
    virtual bool EffectFlag() const { return false; }

    virtual void UpdateEnableDmx() {}
    virtual void UpdateMasks() {}
    virtual void AddUndoPoint(int, QString const&) {}
    virtual void UpdateSteps(int /*step*/) {}
    virtual void UpdateSceneLen() {}
    // The scene was renamed by another editor (an applied effect).
    virtual void UpdateSceneName() {}
    virtual void UpdateSelection() {}
    // The effect editor marks the channels it drives (the faders' "Fx").
    virtual void UpdateEditChannels(bool /*all*/) {}
    virtual void UpdateLanguage() {}
    virtual void OnTimer(int /*ms*/) {}
    virtual void KeyPressedEvent(int /*key*/, bool /*ctrl*/) {}

signals:
    // The scene and effect-scene editors ask for the editor of an effect kind.
    void editEffect(eEffect kind, bool flag);
    // The scene, effect-scene and masks editors were closed.
    void closeWnd();
    // The effect editor: (true, false) applied, (true, true) cancelled,
    // (false, true) the effect scene's parameters were asked for.
    void closeWnd(bool close, bool second);

protected:
    // Closing leaves edit mode, which marks the show modified: a cancel that
    // changed nothing keeps the flag as it was.
    template <class Close> void CloseCancelled(bool changed, Close close)
    {
        const bool wasModified = pMainWnd->showModified;
        close();
        if (!changed)
            pMainWnd->showModified = wasModified;
    }
};
