/*
 * Fills a page with playing GIF thumbnails from one folder and reports which one was picked. A
 * click starts in the thumbnail, which marks itself and emits its index; the folder widget then
 * unmarks the earlier choice and emits the file's path. The index ties the two together, so the
 * viewer list and the path list must keep the same order. The page widget at the end puts the
 * folder widget in a scroll area.
 */
#include "GifEffectsWnd.h"
#include "effects/EffectKinds.h"
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const int kColumns = 5;
}

// ---------------------------------------------------------------- thumbnail

CGifViewerCtrl::CGifViewerCtrl(int index, QString const& file, QWidget* parent)
    : QWidget(parent), m_nIndex(index), m_pLabel(new QLabel(this))
{
    UserFile::Animation gif;
    gif.Open(file, CMatrixMediaEffect::GifLimits);
    m_pMovie = gif.NewMovie(this);
    // The 60 by 80 label plus the layout's 2 pixel margins make 64 by 84, which leaves room for
    // the outline.
    setFixedSize(64, 84);
    m_pLabel->setFixedSize(60, 80);
    m_pLabel->setAlignment(Qt::AlignCenter);
    // A file that does not decode, or is refused, leaves the label empty.
    m_pLabel->setMovie(m_pMovie);
    m_pMovie->start();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(m_pLabel);
}

void CGifViewerCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_bSelected ? QColor(255, 0, 0) : QColor(50, 50, 50), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(1, 1), QPoint(width() - 2, height() - 2)));
}

void CGifViewerCtrl::mousePressEvent(QMouseEvent*)
{
    if (m_bSelected)
        return;
    m_bSelected = true;
    update();
    emit selChanged(m_nIndex);
}

// ---------------------------------------------------------------- folder

CGifEffectsWnd::CGifEffectsWnd(QString const& folder, QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    LoadGifs(folder);
}

CGifEffectsWnd::~CGifEffectsWnd()
{
    // Deleting the viewers here also takes them off the child list, so the base destructor does
    // not delete them again.
    m_pSelected = nullptr;
    qDeleteAll(m_viewers);
    m_viewers.clear();
}

void CGifEffectsWnd::LoadGifs(QString const& folder)
{
    m_pSelected = nullptr;
    qDeleteAll(m_viewers);
    m_viewers.clear();
    m_files.clear();
    const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.gif")}, QDir::Files | QDir::NoSymLinks,
                                                             QDir::Name | QDir::IgnoreCase);
    auto* grid = static_cast<QGridLayout*>(layout());
    for (QFileInfo const& entry : entries) {
        // Taken before the append, so it is the position in both lists; index 7 lands in row 1,
        // column 2.
        const int i = m_files.size();
        m_files.append(entry.absoluteFilePath());
        auto* viewer = new CGifViewerCtrl(i, m_files.last(), this);
        m_viewers.append(viewer);
        grid->addWidget(viewer, i / kColumns, i % kColumns);
        connect(viewer, &CGifViewerCtrl::selChanged, this, &CGifEffectsWnd::OnSelChanged);
    }
}

void CGifEffectsWnd::OnSelChanged(int index)
{
    // An index outside the list clears the choice and emits nothing.
    CGifViewerCtrl* chosen = index >= 0 && index < m_viewers.size() ? m_viewers[index] : nullptr;
    if (m_pSelected && m_pSelected != chosen) {
        m_pSelected->m_bSelected = false;
        m_pSelected->update();
    }
    m_pSelected = chosen;
    if (chosen)
        emit selChanged(m_files[index]);
}

// ---------------------------------------------------------------- page

CGifEffectsTab::CGifEffectsTab(QString const& folder, QWidget* parent)
    : QWidget(parent), m_pScrollArea(new QScrollArea(this)), m_pGifsWnd(new CGifEffectsWnd(folder))
{
    m_pScrollArea->setWidgetResizable(true);
    // Made without a parent, the folder widget becomes the scroll area's property here.
    m_pScrollArea->setWidget(m_pGifsWnd);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pScrollArea);
}
