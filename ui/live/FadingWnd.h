#pragma once
#include <QList>
#include <QPixmap>
#include <QTime>
#include <QWidget>
#include <functional>

class CComboFadeDelegate;
class CFadingButtonsWnd;
class CFadingSceneList;
class CPage;
class CScene;
class CTBToolButtonStyle;
class CTimeBoxDelegate;
class CTimeWidget;
class QAction;
class QDialog;
class QLabel;
class QToolBar;
class QTimer;
class QToolButton;

// The progress of a cross-fade, 0..100, and the handle to run it by hand.
// The value -1 means no cross-fade: the cursor parks left of the track.
class CPlaySlider : public QWidget {
    Q_OBJECT
public:
    explicit CPlaySlider(QWidget* parent);

    int minimum = 0;
    int maximum = 100;
    int value = -1;
    int cursorX = 25;
    bool pressed = false;

    // Places the cursor from the value and repaints; emits nothing.
    void UpdateCurPos();
    void UpdateBackground();
    QPixmap const& Background() const { return background; }
    // The value at a mouse x, and the cursor following the mouse.
    void MapX(int x);

signals:
    void sliderPressed();
    void sliderMoved(int value);
    void sliderReleased();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap background;
};

// The fading tool window: cross-fades from the ticked scenes of the fade-out
// list to those of the fade-in list, each scene with its own delay and custom
// fade. The engine runs the fades; this window starts them, follows the
// longest one (the reference) and can pause, end, stop or drive them by hand.
class CFadingWnd : public QWidget {
    Q_OBJECT
public:
    explicit CFadingWnd(QWidget* parent = nullptr);

    bool fading = false;
    bool paused = false;
    bool sliderHeld = false;
    CScene* refScene = nullptr;
    CScene* longestOut = nullptr;
    CScene* longestIn = nullptr;
    QList<CScene*> outSelection;
    QList<CScene*> inSelection;
    QList<CPage*> fadingOutPages;
    QList<CScene*> fadingOutScenes;
    QList<CPage*> fadingInPages;
    QList<CScene*> fadingInScenes;

    CPlaySlider* slider;
    CFadingSceneList* outList;
    CFadingSceneList* inList;
    CFadingButtonsWnd* buttonsWnd;
    CTimeWidget* clock;
    QToolButton* playBut;
    QToolButton* pauseBut;
    QToolButton* endBut;
    QToolButton* stopBut;
    QToolButton* addBut;
    QToolButton* invertBut;
    // Check, Remove, Time and Import of each side.
    QAction* outActs[4];
    QAction* inActs[4];

    void UpdateLanguage();
    void UpdateShow();
    void RemoveScene(CScene* scene);
    void SetEditMode(bool edit);
    void UpdateSceneName(CScene* scene);
    void UpdateScenePage(CScene* scene, CPage* page);
    void UpdatePlayingScene(CScene* scene, bool playing);
    void UpdateScene(CScene* oldScene, CScene* copy);
    // The engine, for each scene in a custom delay or fade, every tick.
    void UpdateFadingTime(CScene* scene);
    // The engine, when a scene's custom fade is over or the scene stops.
    void StopFading(CScene* scene);
    bool KeyPressedEvent(int key, bool ctrl);

    void GetSelectedScenes();
    bool StartFading();
    // Back to idle; stops no scene.
    void StopPlaying();

    // Runs the time dialog; tests answer it without a user. Empty: exec().
    static std::function<int(QDialog&)> execDialog;

public slots:
    void CheckOut();
    void CheckIn();
    void DelOut();
    void DelIn();
    void TimeOut();
    void TimeIn();
    void ImportScenesOut();
    void ImportScenesIn();
    void Play();
    void Pause();
    void End();
    void Stop();
    void AddFadingButton();
    void Invert();
    void OnFadingButtonSel(int index, bool play);
    void OnTimeDelayOutChanged(QTime const& time);
    void OnTimeFadeOutChanged(QTime const& time);
    void OnTimeDelayInChanged(QTime const& time);
    void OnTimeFadeInChanged(QTime const& time);
    void OnComboFadeOutChanged(int index);
    void OnComboFadeInChanged(int index);
    void OnSliderMoved(int value);
    void OnSliderPressed();
    void OnSliderReleased();
    void OnSelOutChanged();
    void OnSelInChanged();
    void OnSceneOutChecked(int row, bool ticked);
    void OnSceneInChecked(int row, bool ticked);

private:
    // Delay plus custom fade of the reference, and how much of it has run.
    qint64 RefTotal() const;
    qint64 RefElapsed() const;
    void SetPause(bool pause);
    // Ends the delay and fade-out of a scene fading out, or stops it with its own fade.
    static void EndFadeOut(CPage* page, CScene* scene);
    void EnableTransport();
    // The lists take the present state (enabled while no cross-fade runs).
    void EnableLists();
    void CheckList(CFadingSceneList* list, QList<CScene*> const& selection);
    void DelList(CFadingSceneList* list, QList<CScene*>& selection);
    void TimeList(CFadingSceneList* list, QList<CScene*> const& selection);
    void ImportScenes(CFadingSceneList* list);
    void SelChanged(CFadingSceneList* list, QList<CScene*>& selection, QAction** acts, int area);
    void SceneChecked(CFadingSceneList* list, CFadingSceneList* other, int row, bool ticked);
    // The scene of the list's current row, null when it has none.
    CScene* CurrentScene(CFadingSceneList* list) const;
    QToolBar* SideToolBar(bool fadeIn, QAction** acts, QLabel*& label);
    QToolButton* TransportButton(QString const& icon, char const* slot);

    QLabel* outLabel;
    QTimer* listsState;
    QLabel* inLabel;
    CTBToolButtonStyle* buttonStyle;
    CTimeBoxDelegate* delayOutDelegate;
    CTimeBoxDelegate* fadeOutDelegate;
    CTimeBoxDelegate* delayInDelegate;
    CTimeBoxDelegate* fadeInDelegate;
    CComboFadeDelegate* kindOutDelegate;
    CComboFadeDelegate* kindInDelegate;
};
