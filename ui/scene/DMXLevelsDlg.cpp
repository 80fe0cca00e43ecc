/*
 * Shows the output levels of one universe as a grid of bars, in a tool dialog with a row count and
 * a universe selector. UpdateLevels takes a snapshot of the show's final levels, and paintEvent
 * draws the bars from that copy over a prepared pixmap. The pixmap holds what changes rarely: grid
 * lines, channel numbers and the coloured marks of active channels. A new size or row count goes
 * through UpdateSize, which computes the cell geometry that both drawing stages share and then
 * rebuilds the pixmap.
 */
#include "DMXLevelsDlg.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/ControlPaint.h"
#include "base/widgets/SelUniverseCtrl.h"
#include "show/Page.h"
#include "show/PlayScene.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "base/VXFonts.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QStaticText>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstring>

namespace {
const QColor ink(60, 60, 60);
const QColor barColour(186, 166, 225);
const QColor stripColour(213, 223, 229);
const QColor sceneColour(80, 255, 120);
const QColor liveColour(255, 80, 120);

QFont SmallFont()
{
    return VXArial(6);
}

// The texts of the 256 levels, laid out once for every tick's paint.
QStaticText const& LevelText(int level)
{
    // Built on the first call, since fonts need the running application. The font must be the one
    // paintEvent sets, or the prepared layout is of no use. The level serves as an unchecked index
    // and must lie between 0 and 255.
    static QStaticText* texts = [] {
        static QStaticText list[256];
        for (int i = 0; i < 256; i++) {
            list[i].setText(QString::number(i));
            list[i].setTextFormat(Qt::PlainText);
            list[i].prepare(QTransform(), SmallFont());
        }
        return list;
    }();
    return texts[level];
}
} // namespace

// ---- CDMXLevelsWnd

CDMXLevelsWnd::CDMXLevelsWnd(int universe, int rows, QWidget* parent)
    : QWidget(parent), nbRows(qBound(1, rows, int(MaxRows))), nbChannels(Columns * nbRows), universe(universe)
{
}

void CDMXLevelsWnd::SetNbRows(int rows)
{
    // Values out of range are ignored here, whereas the constructor clamps them.
    if (rows < 1 || rows > MaxRows)
        return;
    nbRows = rows;
    nbChannels = Columns * rows;
    UpdateSize();
}

void CDMXLevelsWnd::UpdateLevels(bool full)
{
    // Only the channels in the grid are copied. Without a show or a valid universe the levels
    // become zero, so the grid appears empty.
    if (pShow && pShow->finalLevels && universe >= 0 && universe < pShow->nbUniverses)
        std::memcpy(levels, pShow->finalLevels[universe], size_t(nbChannels));
    else
        std::memset(levels, 0, sizeof(levels));
    // A full update is needed when the marks of active channels may have changed, as they are part
    // of the pixmap; otherwise repainting the bars is enough.
    if (full)
        UpdateBackground();
    else
        update();
}

void CDMXLevelsWnd::resizeEvent(QResizeEvent*)
{
    UpdateSize();
}

void CDMXLevelsWnd::UpdateSize()
{
    const int w = width();
    const int h = height();
    // One pixel is kept back for the closing line at the right and bottom. Integer division leaves
    // a remainder, which the offsets split to centre the grid: 7 spare pixels give an offset of 3.
    cellWidth = (w - 1) / Columns;
    cellHeight = (h - 1) / nbRows;
    gridWidth = Columns * cellWidth + 1;
    gridHeight = nbRows * cellHeight + 1;
    xOffset = (w - gridWidth) / 2;
    yOffset = (h - gridHeight) / 2;
    // The number strip takes 10 pixels of the cell's height, so below 20 it would leave too little
    // for the bar.
    showNumbers = cellHeight >= 20 && cellWidth >= 16;
    UpdateBackground();
}

QRect CDMXLevelsWnd::GetGridChannelRect(int channel) const
{
    const int row = channel / Columns;
    const int column = channel % Columns;
    return QRect(QPoint(column * cellWidth, (row + 1) * cellHeight - 10),
                 QPoint(column * cellWidth + cellWidth - 1, (row + 1) * cellHeight - 1));
}

QRect CDMXLevelsWnd::GetRectItem(int channel) const
{
    const int row = channel / Columns;
    const int column = channel % Columns;
    const int left = xOffset + column * cellWidth;
    const int top = yOffset + row * cellHeight;
    return QRect(QPoint(left + 1, top + 1), QPoint(left + cellWidth - 1, top + cellHeight - (showNumbers ? 11 : 1)));
}

void CDMXLevelsWnd::FillStrips(QPainter& p, unsigned char const* flags, QColor const& colour)
{
    // The flags must cover all channels of the grid. Filling hides the number and frame drawn
    // earlier, so both are drawn again with the painter's current pen and font.
    for (int c = 0; c < nbChannels; c++) {
        if (!flags[c])
            continue;
        const QRect strip = GetGridChannelRect(c);
        p.fillRect(strip, colour);
        p.drawText(strip, Qt::AlignCenter, QStringLiteral("%1").arg(c + 1));
        p.drawRect(strip);
    }
}

void CDMXLevelsWnd::UpdateBackground()
{
    // The window is too small for even one pixel per cell. The null pixmap tells paintEvent to
    // draw nothing.
    if (cellWidth <= 0 || cellHeight <= 0) {
        background = QPixmap();
        update();
        return;
    }
    background = QPixmap(ShownPictureSize(this, QSize(gridWidth, gridHeight)));
    background.fill(Qt::transparent);
    QPainter p(&background);
    // An outline drawn with drawRect lies one pixel beyond the right and bottom of its QRect, so
    // corners at size minus 2 put the closing lines on the last pixel of the grid.
    const QRect grid(QPoint(0, 0), QPoint(gridWidth - 2, gridHeight - 2));
    p.fillRect(grid, Qt::white);
    p.setPen(ink);
    p.setFont(SmallFont());
    for (int i = 1; i < Columns; i++)
        p.drawLine(i * cellWidth, 0, i * cellWidth, gridHeight);
    for (int j = 1; j < nbRows; j++)
        p.drawLine(0, j * cellHeight, gridWidth, j * cellHeight);
    p.drawRect(grid);
    if (showNumbers) {
        for (int c = 0; c < nbChannels; c++) {
            const QRect strip = GetGridChannelRect(c);
            p.fillRect(strip, stripColour);
            p.drawText(strip, Qt::AlignCenter, QStringLiteral("%1").arg(c + 1));
            p.drawRect(strip);
        }
        // Later marks over earlier ones: playing scenes, then the edited
        // scene, or without one the live channels.
        const int u = universe;
        if (pShow && pShow->liveFlags && u >= 0 && u < pShow->nbUniverses) {
            auto activ = [u](CScene const* scene) -> unsigned char const* {
                // A scene may have fewer universes than the show, so its own count is checked
                // before indexing.
                return scene && scene->activChannels && u < scene->nbUniverses ? scene->activChannels[u] : nullptr;
            };
            for (CPage* page : pShow->pages)
                for (CPlayScene* record : page->playScenes)
                    if (unsigned char const* flags = activ(record->scene))
                        FillStrips(p, flags, sceneColour);
            if (pShow->editScene) {
                if (unsigned char const* flags = activ(pShow->editScene))
                    FillStrips(p, flags, sceneColour);
            } else {
                FillStrips(p, pShow->liveFlags[u], liveColour);
            }
        }
    }
    p.end();
    update();
}

void CDMXLevelsWnd::paintEvent(QPaintEvent*)
{
    if (background.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(xOffset, yOffset, background);
    // These margins must match the ones in GetRectItem, so that a equals the height of the bar
    // area.
    const int b = showNumbers ? 11 : 1;
    const int a = cellHeight - b;
    p.setPen(ink);
    p.setFont(SmallFont());
    for (int c = 0; c < nbChannels; c++) {
        const int level = levels[c];
        if (!level)
            continue;
        const QRect area = GetRectItem(c);
        QRect bar = area;
        // The top moves down by the missing share of the height. With a cell height of 31 and
        // numbers shown, a is 20: level 100 gives 12.16, cut to 12, which leaves a bar of 8
        // pixels. Cutting downwards also leaves level 1 a visible line.
        bar.setTop(area.top() + int((1.0f - level / 255.0f) * float(a)));
        p.fillRect(bar, barColour);
        if (showNumbers) {
            QStaticText const& text = LevelText(level);
            const QSizeF size = text.size();
            // Centred in the whole bar area rather than in the bar, so the number stays in place
            // as the level moves.
            p.drawStaticText(QPointF(area.left() + (area.width() - size.width()) / 2,
                                     area.top() + (area.height() - size.height()) / 2),
                             text);
        }
    }
}

// ---- CDMXLevelsDlg

CDMXLevelsDlg::CDMXLevelsDlg(int rows, QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , pToolBar(new QToolBar(this))
    , pRowsLabel(new QLabel(this))
    , pRowsBox(new QSpinBox(this))
    , pLevelsWnd(new CDMXLevelsWnd(0, rows, this))
    , pSelUniverse(new CSelUniverseCtrl(pShow ? pShow->nbUniverses : 1, this))
{
    setWindowTitle(CVXTranslate::GetVXWord(81));
    setMinimumSize(450, 300);
    if (parent)
        setPalette(parent->palette());
    setAutoFillBackground(true);

    pToolBar->setStyleSheet(QStringLiteral(
        "QToolBar { border: 1px solid gray; background-image: url(\":/Tavrex/Images/Icons/HorzToolBar.png\") }"));
    pToolBar->setIconSize(QSize(16, 16));
    pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto spacer = [this] {
        auto* w = new QWidget(pToolBar);
        w->setFixedHeight(16);
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return w;
    };
    // Together with the second spacer after the box, this keeps the row controls in the middle of
    // the tool bar.
    pToolBar->addWidget(spacer());
    pRowsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pToolBar->addWidget(pRowsLabel);
    pRowsBox->setRange(1, CDMXLevelsWnd::MaxRows);
    pRowsBox->setSingleStep(1);
    // Stepping past the last row count returns to 1, and the other way round.
    pRowsBox->setWrapping(true);
    pRowsBox->setFixedWidth(60);
    // Uses the clamped count, not the constructor's argument. It is set before the signal is
    // connected, so opening the dialog does not write to the settings.
    pRowsBox->setValue(pLevelsWnd->nbRows);
    pToolBar->addWidget(pRowsBox);
    pToolBar->addWidget(spacer());
    UpdateLanguage();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pToolBar);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(pLevelsWnd, 1);
    row->addWidget(pSelUniverse, 0);
    layout->addLayout(row);

    connect(pRowsBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &CDMXLevelsDlg::OnNbRowsChanged);
    connect(pSelUniverse, &CSelUniverseCtrl::universeChanged, this, &CDMXLevelsDlg::OnUniverseChanged);
}

void CDMXLevelsDlg::UpdateLanguage()
{
    pRowsLabel->setText(CVXTranslate::GetVXWord(118) + QStringLiteral(" :  "));
}

void CDMXLevelsDlg::OnNbRowsChanged(int rows)
{
    pLevelsWnd->SetNbRows(rows);
    // The same range as in SetNbRows, so a count the grid refused is not stored.
    if (pIniFile && rows >= 1 && rows <= CDMXLevelsWnd::MaxRows)
        pIniFile->nbDmxRows = rows;
}

void CDMXLevelsDlg::OnUniverseChanged(int universe)
{
    pLevelsWnd->SetUniverse(universe);
}

void CDMXLevelsDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape closes through closeEvent, so that the main window hears of it.
    if (event->key() == Qt::Key_Escape)
        close();
    // Every key is accepted and the base class is not called, so QDialog's own handling, such as
    // Enter pressing a default button, does not run.
    event->accept();
}

void CDMXLevelsDlg::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Sent from within the close event, before the window is hidden.
    emit closedWnd();
}
