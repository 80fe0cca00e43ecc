#pragma once
#include "base/widgets/ControlPaint.h"
#include "show/FixturePainter.h"
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <functional>

class CDrawFixture;
class CDrawMatrix;
class CFixtureProfile;
class QDrag;

enum eMatrixMode { mmDefault = 0, mmAddRemove = 1, mmSelect = 2 };
enum eZoomMode { zmCells = 0, zmSymbols = 1, zmHalfSymbols = 2 };
enum eMatrixOrder { moH1, moH2, moH3, moH4, moH5, moH6, moH7, moH8, moV1, moV2, moV3, moV4, moV5, moV6, moV7, moV8 };

// The brush of the i-th universe from the matrix's first (legend and cells).
QColor MatrixUniverseColor(int i);

// The small preview of one fixture symbol.
class C2DFixtureWnd : public QWidget {
    Q_OBJECT
public:
    explicit C2DFixtureWnd(CFixtureProfile* profile, QWidget* parent = nullptr);
    ~C2DFixtureWnd() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CFixturePainter painter;
};

// The grid editor of a pixel matrix: one cell per fixture with its place,
// number and DMX address. Removed cells stay in the per-cell lists with a
// null rectangle.
class CMatrixWnd : public QWidget {
    Q_OBJECT
public:
    enum eItemState { isNormal = 0, isSelected = 1, isDropTarget = 2, isOff = 3, isPlaying = 4 };

    CMatrixWnd(CFixtureProfile* profile, int firstUniverse, int firstChannel, int endAddress, int columns, int rows,
               QWidget* parent = nullptr);
    ~CMatrixWnd() override;

    // The cell drag, answered by tests: returns the drop action.
    std::function<Qt::DropAction(QDrag*)> runDrag;

    int curBeam = 0;
    int curItem = -1;
    int nbBeams = 1;
    int dragSource = -1;
    int dropTarget = -1;
    int nbItems = 0;
    int nbX = 0, nbY = 0;
    int prevNbItems = 0, prevNbX = 0, prevNbY = 0;
    int gridWidth = 0, gridHeight = 0;
    int cellWidth = 30, cellHeight = 30;
    QPoint pressPoint;
    QRect rubberBand;
    QRect dropTargetRect;
    QRect symbolRect;
    QRect savedSourceRect;
    // The grid of the part that is shown.
    CShownPicture background;
    CFixturePainter painter;
    CFixtureProfile* profile;
    QList<int> selection;
    QList<int> playOrder;
    // Addressing: channel count, first channel and universe, start channel,
    // fixtures per universe, last channel, end address (absolute, exclusive).
    int nbChannels = 1;
    int firstChannel = 0;
    int firstUniverse = 0;
    int startChannel = 0;
    int nbFixtPerUniv = 512;
    int lastChannel = 511;
    int endAddress = 0;
    // Universes the show has; a re-added cell never lands beyond them.
    int nbUniverses = 1 << 20;
    int playPos = 0;
    int nbLiveItems = 0;
    int nbSteps = 0;
    bool playing = false;
    bool rubberBandActive = false;
    eMatrixMode mode = mmDefault;
    eZoomMode zoom = zmCells;
    QList<int> numbers;
    QList<int> channels;
    QList<int> universes;
    QList<QRect> rects;
    QList<QPixmap> pictures;
    QList<CDrawFixture*> records; // not owned

    void SetAddressing(int startChan, int fixtPerUniv);
    void SetSize(int columns, int rows);
    void Init(bool keep);
    void InitFromMatrix(CDrawMatrix* matrix);
    bool GetItemRect(int index, QRect& rect) const;
    bool IsLive(int index) const { return index >= 0 && index < rects.size() && rects[index].isValid(); }
    int LiveCount() const;

    // The address sequence, as absolute offsets from channel 0 of the first universe.
    int FirstSequenceAddress() const;
    int NextSequenceAddress(int address) const;

    void SetMode(eMatrixMode newMode);
    void SetZoom(eZoomMode newZoom);
    void Remove();
    void AddNewItem(QPoint const& topLeft);
    void SwitchItems(int a, int b);
    QRect TargetSquare(QPoint const& pt) const;
    int FindItem(QRect const& square) const;
    // A cell dropped on a square; false when nothing moved.
    bool DropOn(QRect const& square);

    void SetOrder(eMatrixOrder order, bool followingAddresses);
    void UpdateItemsOrder();
    int GetNbFixtMax() const;

    void StartPlaying();
    void StopPlaying();
    void OnTimer();
    void SetCurrentItem(int step);
    void UpdateCurrentItem();
    void UpdateDmxLevels();
    void UpdateZoomDmxLevels();
    // Puts every channel the test play lit back to 0.
    void ClearDmxLevels();

    void UpdateItemDraw(int index);
    void DrawItem(QPainter* p, int index, eItemState state);
    void DrawStandardItem(QPainter* p, int index, eItemState state);
    void DrawZoomItem(QPainter* p, int index, eItemState state, float scale);
    void UpdateBackground();
    void DrawBackground(QPainter& p, QRect const& area);

signals:
    void selChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool Precedes(eMatrixOrder order, int c, int d) const;
    void LightChannels(int index, QList<bool> const* lit);
    QList<int> litAddresses; // absolute addresses the test play set to 255
};
