#pragma once
#include "ui/live/LiveEditor.h"

class CEffectScene;
class CEffectTitleWidget;
class CVXTimeEdit;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolBar;

// Edits what an effect scene holds besides its effect (name, fades, loops,
// trigger), offers the effect kinds the selection can take, and commits the
// scene. A kind clicked hands over to the effect host; the host's Parameters
// comes back here with the edited effect pending in the show's generator,
// which Ok and the applies then commit.
class CEditEffectWnd : public CLiveEditor {
    Q_OBJECT
public:
    enum { NbKinds = 9 };
    enum Label { NameLb, FadeInLb, FadeOutLb, LoopsLb, TriggersLb, NbLabels };

    explicit CEditEffectWnd(QWidget* parent = nullptr);

    // The pages window's loading call: the scene, and the flag handed to the
    // show when the effect is committed.
    void SetEffectScene(CEffectScene* scene, bool passOn) override;
    void UpdateSelection() override;
    void UpdateLanguage() override;
    void UpdateEnableDmx() override;
    void OnTimer(int ms) override;
    void KeyPressedEvent(int key, bool ctrl) override;
    void UpdateScene();
    void UpdateButtons();
    void Apply();
    void ApplyEffect(int mode);

    CEffectScene* m_pScene = nullptr;
    bool m_bPassOn = false;
    // The loops entry shown for the scene's count.
    int m_nShownLoops = 0;
    QToolBar* m_pToolBar;
    CEffectTitleWidget* m_pTitle;
    QAction* m_pDmxAct;
    QListWidget* m_pKinds;
    QListWidgetItem* m_pKindItems[NbKinds] = {};
    QLabel* m_pLabels[NbLabels] = {};
    QLineEdit* m_pName;
    CVXTimeEdit* m_pFadeIn;
    CVXTimeEdit* m_pFadeOut;
    QComboBox* m_pLoops;
    QPushButton* m_pTriggers;
    QPushButton* m_pOk;
    QPushButton* m_pApplySelected;
    QPushButton* m_pApplyAll;
    QPushButton* m_pCancel;

    // The blink of the output icon while edited levels are not sent: one
    // clock for every effect-scene editor, apart from the effect host's.
    static int blinkMs;
    static bool blinkOn;

public slots:
    void EnableDmx();
    void OnOk();
    void OnApplySelected();
    void OnApplyAll();
    void OnCancel();
    void OnSelEffectChanged(QListWidgetItem* item);
    void OnTriggers();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Commits by mode (-1 store only) and closes.
    void Commit(int mode);
    // Every close: an effect left pending in the generator is dropped, so
    // that the next commit of any scene cannot take it.
    void Close();
    bool Changed() const;
};
