#pragma once
#include "base/widgets/ControlPaint.h"
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QRgb>
#include <QVector>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class CPage;
class CScene;
class CPresetEffect;
class CLiveOptWnd;
class CFadingSceneList;
class CTimeLine;
class QDrag;
class QMenu;
class QTextLayout;

// The scene button menu shown last; deleted when the next one is built.
extern QPointer<QMenu> g_pContextMenu;

// The running times of the buttons, drawn as drawText(rect, AlignCenter)
// draws them but laid out once for each time shown: buttons playing in phase
// show the same time, and the layout costs far more than the draw.
class CButtonTimes {
public:
    CButtonTimes();
    ~CButtonTimes();
    // Starts a paint: the layouts of the previous one may be taken again,
    // and the times it drew are copied no more.
    void NextPaint()
    {
        paint++;
        nbDrawn = 0;
    }
    void Draw(QPainter& painter, QRect const& rect, int ms);
    // As Draw, for a painter that paints into target (the window's image):
    // a time this paint already drew over the same pixels is copied from
    // there, since buttons playing in phase show the same time on the same
    // face. exposed: the paint's region, in the painter's coordinates.
    void Draw(QPainter& painter, QRect const& rect, int ms, QImage* target, QRegion const& exposed);
    // Times copied rather than drawn, for tests.
    int copied = 0;

private:
    struct Entry;
    // A time drawn in this paint: where in the target, and the pixels it was
    // drawn over.
    struct Drawn {
        Entry const* entry = nullptr;
        QRgb pen = 0;
        QRect at;
        std::vector<QRgb> under;
    };
    Entry& Layout(QPainter const& painter, int ms);
    void DrawLayout(QPainter& painter, Entry const& entry, QRect const& rect);
    std::vector<std::unique_ptr<Entry>> entries;
    std::vector<Drawn> drawn;
    int nbDrawn = 0;
    unsigned paint = 0;
};

// The faces' texts, drawn as drawText(rect, flags) draws one line of them,
// alignments left, centred, top and vertically centred, but laid out once
// for each text and font: the faces are drawn again whenever a scene starts
// or stops, and laying a text out costs more than drawing it.
class CFaceTexts {
public:
    CFaceTexts();
    ~CFaceTexts();
    void Draw(QPainter& painter, QRect const& rect, int flags, QString const& text);

private:
    struct Entry;
    std::vector<std::unique_ptr<Entry>> entries;
    QHash<QString, int> index; // first entry of a text; others follow by next
};

// The scene buttons of one page (or, in effect mode, the show's effect
// scenes) on a grid of 140 x 60 cells; plays, stops, edits and moves them.
// Button faces are rendered into one cached picture; a paint copies it and
// draws only the running times, slider cursors and the drop cell.
class CPageWnd : public QWidget {
    Q_OBJECT
public:
    enum { CellWidth = 140, CellHeight = 60, MaxPosition = 4096 };
    // The drag formats: a button within this view, a scene for the fade lists
    // or for a time line.
    static const char* const SceneButMime;
    static const char* const SceneFadeMime;
    static const char* const SceneLineMime;

    explicit CPageWnd(QWidget* parent = nullptr);

    void SetCurPage(CPage* page);
    void SetEffectMode();
    // After a scene was removed from the shown page.
    void Update();
    void UpdateLanguage() {}
    void UpdateSelection(bool redraw);
    void UpdateRects();
    // The faces changed: the background is made again once, at the next
    // paint, however many changes (a release or a fade starting or stopping
    // many scenes, a layout) came before it.
    void UpdateBackground();
    void MarksChanged();
    void DrawBackground(QPainter& painter, QRect const& area);
    // Null while the current item names no button.
    CScene* GetCurScene() const;
    void StartPlayingScene(int index);
    void StopPlayingScene(int index);
    void StartPlayingScene(CPage* page, CScene* scene);
    void StopPlayingScene(CPage* page, CScene* scene);
    int FindItem(QRect const& rect) const;
    QRect TargetSquare(QPoint const& pt) const;
    QRect GetPresetEffectSliderRect(int index, bool wide) const;
    void UpdatePresetSliderValue(int index, int x);
    // The context menu of button index, which becomes the current item
    // (SceneMenu.cpp). Build returns the menu, owned by the caller; Show
    // builds it in place of the previous one and runs it.
    QMenu* BuildSceneMenu(int index);
    void ShowSceneMenu(int index, QPoint const& globalPos);
    // Scenes may be gone or replaced: the popup hides and lets its scene go,
    // so that no trigger reaches a freed scene.
    void CloseLiveOptWnd();
    // Opens the live options popup of button i at a global position.
    void OpenLiveOptWnd(int index, QPoint const& global);

    // The first effect of effect scene index when it is a preset effect.
    CPresetEffect* GetPresetEffect(int index) const;

    int curItem = -1;
    bool sliderDrag = false;
    int dragMode = 0;
    QRect dropTarget;
    QList<QRect> butRects;
    QList<QRect> nameRects;
    QList<QRect> middleRects;
    QList<QRect> bottomRects;
    QList<QRect> iconRects;
    bool effectMode = true;
    CPage* page = nullptr;
    QList<int> marks;
    // Created on first use.
    CLiveOptWnd* liveOptWnd = nullptr;
    // The buttons' faces of the part of the view that is shown.
    CShownPicture background;
    // Per button, the paints since the fading mark last came back.
    QVector<int> blink;

    // The tick's repaint: only what is painted over the faces each time, the
    // running times and fade marks of the playing buttons and the preset
    // cursors; the faces stay as they are.
    void UpdateRunning();
    // Running times copied from a button that drew the same, for tests.
    int TimesCopied() const { return times.copied; }

    // The tool tab the main window shows (0 presets .. 4 time line), read as a
    // scene drag starts and as the scene editor adds a step; unset: presets.
    static std::function<int()> displayTab;
    // Runs a scene drag; tests answer it without a drag loop. Unset: exec.
    static std::function<Qt::DropAction(QDrag&)> execDrag;
    // Runs the scene menu; tests pick an entry instead. Unset: exec.
    static std::function<void(QMenu&, QPoint const&)> execMenu;
    // The main window's other windows, installed by it; unset: the menu's
    // fading and time-line entries do nothing. The fade-out (false) or
    // fade-in list of the fading window; a new scene line at an index of
    // the time line; a scene block on a line at a time in ms.
    static std::function<CFadingSceneList*(bool fadeIn)> fadeList;
    static std::function<void(int index)> addTimeLine;
    static std::function<void(CPage*, CScene*, CTimeLine*, int time)> dropOnTimeLine;

signals:
    void editScene(int index);
    void editEffect(int index);

public slots:
    // The popup asked to edit its scene; the menu's Edit edits the current item.
    void OnEditScene();
    // The scene menu's entries, on the current item; the page and line
    // entries read their index from the sending action's data.
    void OnRemoveScene();
    void OnDefaultSpeed();
    void OnDefaultDimmer();
    void OnApplySelectedEffect();
    void OnConvEffectToScene();
    void OnDuplicateEffect();
    void OnDuplicateSceneToPage();
    void OnMoveSceneToPage();
    void OnAddSceneToFadeOut();
    void OnAddSceneToFadeIn();
    void OnAddSceneToLine();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int SceneCount() const;
    // The buttons laid out are the page's first scenes still: scenes appended
    // since (an import's, on the first page while its chooser is open) show
    // from the next layout on, and the others go on painting meanwhile.
    bool LaidOut() const { return butRects.size() <= SceneCount(); }
    CScene* SceneAt(int index) const;
    bool AutoRelease(int index) const;
    void StartDrag(int index, QPoint const& pos);
    // The data of the menu action that sent the running slot; -2 without one.
    int ActionData() const;
    void AddSceneToFadeList(bool fadeIn);
    void ResetDrag();
    // A button is being dragged from this view: only then is a button drop taken.
    bool ownDrag = false;
    // The rectangles of the tick's repaint, kept to reuse their room.
    QVector<QRect> running;
    // A scene was fading at the last tick's repaint: its mark may still show.
    bool fadingShown = false;
    CButtonTimes times;
    CFaceTexts texts;

    // Faces (PageWndDraw.cpp).
    void DrawScene(QPainter* painter, int index, bool playing);
    void DrawEffect(QPainter* painter, int index, bool playing);
    void DrawPresetEffect(QPainter* painter, CPresetEffect* effect, int index, bool playing);
    // In the painter's font and pen, which the paint sets once for all.
    // target: the image the painter paints into, null when not known.
    void DrawCurTime(QPainter* painter, int index, QRegion const& exposed, QImage* target);
    void DrawSliderCursor(QPainter* painter, int index, CPresetEffect* effect);
    void DrawNameAndTrigger(QPainter* painter, CScene* scene, QRect const& rect);
    // The fade, jump and loop marks of the bottom line; jump only for scenes.
    void DrawMarks(QPainter* painter, CScene* scene, int index, bool custom, bool jump);
};

// "%.2d:%.2d:%.2d" of minutes, seconds and hundredths.
QString FormatButtonTime(int ms);
// Whether a scene's face shows a fade-in mark: the custom times for a run of
// the fading window, else its own fade-in.
bool ShowsFadeIn(CScene const* scene);
// The preset value from an x position on the slider of a button at x0, and
// the left of the cursor of a value.
int PresetSliderValue(int x0, int px);
int PresetCursorX(int x0, int value);
// Where the bottom line of a face puts its marks (-1: not shown), from the
// line's left edge; custom: the fading window's times count for a custom run.
struct FaceMarks {
    int fadeIn = -1;
    int fadeOut = -1;
    int jump = -1;
    int loop = -1;
    int count = -1;
};
FaceMarks GetFaceMarks(CScene const* scene, int left, bool custom, bool jump);
