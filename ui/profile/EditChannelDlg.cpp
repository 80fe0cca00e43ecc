/*
 * Edits a channel's presets by moving them from source lists on the left into a strip on the
 * right. The strip works on a copy of the channel, so the original stays untouched while the
 * dialog is open. m_pCurrentList follows the list of the shown tab, and Add and Update read the
 * preset from it; the strip's selection says where it goes. UpdateToolbar derives the buttons'
 * state from the list, the selection and the clipboard, and has to run after a change to one of
 * them.
 */
#include "EditChannelDlg.h"
#include "PresetSources.h"
#include "PresetsStrip.h"
#include "base/VXTranslate.h"
#include "show/VXProfile.h"
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolBar>

std::function<int(CEditChannelDlg&)> CEditChannelDlg::execDialog;

static const QString patchImages = QStringLiteral(":/Tavrex/Images/Patch/");

CArrowWnd::CArrowWnd(QWidget* parent) : QWidget(parent)
{
    setFixedWidth(40);
}

// The end pictures keep their size and the middle one is stretched between them. In a widget too
// short for both ends, no height is left for the middle and it is skipped.
void CArrowWnd::paintEvent(QPaintEvent*)
{
    static const QPixmap top(patchImages + QStringLiteral("VArrowTop.png"));
    static const QPixmap bottom(patchImages + QStringLiteral("VArrowBot.png"));
    static const QPixmap middle(patchImages + QStringLiteral("VArrowMid.png"));
    QPainter p(this);
    const int w = top.width();
    const int x = (width() - w) / 2;
    p.drawPixmap(QRect(x, 0, w, top.height()), top);
    const int bottomY = height() - bottom.height();
    p.drawPixmap(QRect(x, bottomY, w, bottom.height()), bottom);
    if (bottomY > top.height())
        p.drawPixmap(QRect(x, top.height(), w, bottomY - top.height()), middle);
}

CEditChannelDlg::CEditChannelDlg(CVXChannel* channel, QWidget* parent) : QDialog(parent, Qt::Tool)
{
    // Paired with restoreOverrideCursor at the end of the constructor. Override cursors stack, so
    // an early return in between would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();

    m_pChannel = new CVXChannel(*channel);
    setWindowTitle(channel->name);
    setMinimumSize(740, 640);
    if (parent)
        setPalette(parent->window()->palette());
    setAutoFillBackground(true);

    m_pColorTab = new CColorTab(this);
    m_pGoboTab = new CGoboTab(this);
    m_pPatternTab = new CPatternTab(this);
    m_pOtherTab = new COtherTab(this);
    // The casts give the braced list a single element type; it could not be deduced from four
    // different pointer types.
    for (CPresetTab* tab : {static_cast<CPresetTab*>(m_pColorTab), static_cast<CPresetTab*>(m_pGoboTab),
                            static_cast<CPresetTab*>(m_pPatternTab), static_cast<CPresetTab*>(m_pOtherTab)})
        connect(tab, SIGNAL(selChanged(bool)), this, SLOT(OnSelPresetChanged(bool)));
    m_pTabs = new QTabWidget(this);
    m_pTabs->setFixedWidth(416);
    // ShownTab maps page numbers to tabs by this order, so the two have to change together.
    m_pTabs->addTab(m_pColorTab, CVXTranslate::GetVXWord(112));
    m_pTabs->addTab(m_pGoboTab, CVXTranslate::GetVXWord(235));
    m_pTabs->addTab(m_pPatternTab, CVXTranslate::GetVXWord(465));
    m_pTabs->addTab(m_pOtherTab, CVXTranslate::GetVXWord(231));
    // Connected after the pages are in: adding the first one changes the current index, and
    // OnTabChanged would reach UpdateToolbar before the actions and m_pPresetsWnd are set.
    connect(m_pTabs, SIGNAL(currentChanged(int)), this, SLOT(OnTabChanged(int)));
    CreateActions();
    CreateToolBar();

    m_pPresetsWnd = new CProfilePresetsWnd(m_pChannel, this);
    connect(m_pPresetsWnd, SIGNAL(selChanged()), this, SLOT(OnSelPresetCtrlChanged()));
    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setWidgetResizable(true);
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pScrollArea->setWidget(m_pPresetsWnd);
    m_pArrow = new CArrowWnd(this);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(CVXTranslate::GetVXWord(258), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(CVXTranslate::GetVXWord(259), QDialogButtonBox::RejectRole);
    // A push button in a dialog is auto-default, so a focused Ok or Cancel would otherwise take
    // over Return from the empty button below.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    // Return in a value edit lands on this empty button and closes nothing.
    auto* sink = new QPushButton(this);
    sink->setFixedWidth(0);
    sink->setDefault(true);
    // For a button with ActionRole the box emits neither accepted nor rejected.
    buttons->addButton(sink, QDialogButtonBox::ActionRole);
    connect(buttons, SIGNAL(accepted()), this, SLOT(accept()));
    connect(buttons, SIGNAL(rejected()), this, SLOT(reject()));

    auto* stripRow = new QHBoxLayout;
    stripRow->addWidget(m_pScrollArea);
    stripRow->addWidget(m_pArrow);
    auto* right = new QVBoxLayout;
    right->addWidget(m_pToolBar);
    right->addLayout(stripRow);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(m_pTabs);
    top->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    UpdateToolbar();

    // Shows the last tab and, for a page of 0 or more, that page within it. If the page is already
    // current, setCurrentIndex emits nothing, so the tab's OnTabChanged is called directly; -1
    // leaves the page as it is.
    auto otherPage = [this](int page) {
        m_pTabs->setCurrentWidget(m_pOtherTab);
        if (page >= 0 && m_pOtherTab->m_pTabs->currentIndex() != page)
            m_pOtherTab->m_pTabs->setCurrentIndex(page); // the tab reports its list
        else if (page >= 0)
            m_pOtherTab->OnTabChanged(page);
        m_pCurrentList = m_pOtherTab->m_pCurrentList;
        UpdateToolbar();
    };
    switch (channel->type) {
    case vxChannelColorWheel:
        m_pTabs->setCurrentWidget(m_pColorTab);
        // Set by hand because the colour tab is page 0 and already current: setCurrentWidget then
        // emits no signal and OnTabChanged does not run.
        m_pCurrentList = m_pColorTab->m_pCurrentList;
        UpdateToolbar();
        break;
    case vxChannelGoboWheel:
        m_pTabs->setCurrentWidget(m_pGoboTab);
        m_pCurrentList = m_pGoboTab->m_pCurrentList;
        UpdateToolbar();
        break;
    case vxChannelPan: case vxChannelTilt:
        otherPage(COtherTab::Other);
        break;
    case 6: case 9: case 10: case 11: case 12: case 20: case 21:
        otherPage(COtherTab::Rotation);
        break;
    case 19:
        otherPage(COtherTab::Prism);
        break;
    default:
        otherPage(-1);
        break;
    }
    QApplication::restoreOverrideCursor();
}

CEditChannelDlg::~CEditChannelDlg()
{
    // Frees the clipboard's clones only; m_pChannel must outlive the dialog for the caller.
    qDeleteAll(m_clipboard);
}

// Has to run before CreateToolBar, which reads these members. The slots are passed as strings and
// matched at run time, so renaming one still compiles but leaves its button dead.
void CEditChannelDlg::CreateActions()
{
    auto make = [this](int text, char const* icon, char const* slot) {
        auto* a = new QAction(QIcon(patchImages + QLatin1String(icon)), CVXTranslate::GetVXWord(text), this);
        connect(a, SIGNAL(triggered()), this, slot);
        return a;
    };
    m_pAddAction = make(38, "Add.png", SLOT(Add()));
    m_pRemoveAction = make(42, "Remove.png", SLOT(Remove()));
    m_pUpdateAction = make(85, "Update.png", SLOT(Update()));
    m_pCopyAction = make(53, "Copy.png", SLOT(Copy()));
    m_pPasteAction = make(54, "Paste.png", SLOT(Paste()));
    m_pReversePasteAction = make(471, "ReversePaste.png", SLOT(ReversePaste()));
}

void CEditChannelDlg::CreateToolBar()
{
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setIconSize(QSize(24, 24));
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* a : {m_pAddAction, m_pRemoveAction, m_pUpdateAction, m_pCopyAction, m_pPasteAction,
                       m_pReversePasteAction})
        m_pToolBar->addAction(a);
}

void CEditChannelDlg::UpdateToolbar()
{
    const bool source = m_pCurrentList && m_pCurrentList->currentItem();
    const bool selection = m_pPresetsWnd && !m_pPresetsWnd->m_selection.isEmpty();
    m_pAddAction->setEnabled(source);
    m_pRemoveAction->setEnabled(source && selection);
    m_pUpdateAction->setEnabled(source && selection);
    m_pCopyAction->setEnabled(selection);
    m_pPasteAction->setEnabled(!m_clipboard.isEmpty());
    // Reversing needs at least two presets to make a difference.
    m_pReversePasteAction->setEnabled(m_clipboard.size() >= 2);
}

// -1 stands for the end of the strip, as in Add. Otherwise a row counts as 60 pixels: index 3 aims
// at y 240, its lower edge, with a margin of 50.
void CEditChannelDlg::EnsurePresetVisible(int index)
{
    if (index == -1) {
        QScrollBar* bar = m_pScrollArea->verticalScrollBar();
        bar->setValue(bar->maximum());
    } else {
        m_pScrollArea->ensureVisible(0, 60 * index + 60, 50, 50);
    }
}

CPresetTab* CEditChannelDlg::ShownTab() const
{
    switch (m_pTabs->currentIndex()) {
    case 0: return m_pColorTab;
    case 1: return m_pGoboTab;
    case 2: return m_pPatternTab;
    case 3: return m_pOtherTab;
    default: return nullptr;
    }
}

void CEditChannelDlg::OnTabChanged(int)
{
    CPresetTab* tab = ShownTab();
    // With no page current, ShownTab gives null, and UpdateToolbar then disables the actions that
    // need a source.
    m_pCurrentList = tab ? tab->m_pCurrentList : nullptr;
    UpdateToolbar();
}

void CEditChannelDlg::OnSelPresetChanged(bool)
{
    // Reads the shown tab again whichever tab sent the signal, so a change in a hidden tab cannot
    // put its list into m_pCurrentList.
    OnTabChanged(m_pTabs->currentIndex());
}

void CEditChannelDlg::OnSelPresetCtrlChanged()
{
    UpdateToolbar();
}

void CEditChannelDlg::Add()
{
    if (!m_pCurrentList || !m_pCurrentList->currentItem())
        return;
    QPixmap picture;
    int type = 0;
    QString name;
    QString path;
    int param = 0;
    int c[4] = {0, 0, 0, 0};
    if (!m_pCurrentList->GetCurrentParams(picture, type, name, path, param, c[0], c[1], c[2], c[3]))
        return;
    const QList<int>& sel = m_pPresetsWnd->m_selection;
    // New presets go in after the last entry of the selection: with 1 and 3 selected, at 4.
    // Without a selection, -1 appends, and EnsurePresetVisible then scrolls to the end.
    const int index = sel.isEmpty() ? -1 : sel.last() + 1;
    m_pPresetsWnd->InsertDropPreset(index, type, name, path, param, c[0], c[1], c[2], c[3], picture);
    EnsurePresetVisible(index);
}

void CEditChannelDlg::Remove()
{
    if (!m_pPresetsWnd->m_selection.isEmpty())
        m_pPresetsWnd->DeleteSelectedPresets();
}

// Gives every selected preset the same source values. The name is fetched with them but not passed
// on.
void CEditChannelDlg::Update()
{
    if (!m_pCurrentList || !m_pCurrentList->currentItem() || m_pPresetsWnd->m_selection.isEmpty())
        return;
    QPixmap picture;
    int type = 0;
    QString name;
    QString path;
    int param = 0;
    int c[4] = {0, 0, 0, 0};
    if (!m_pCurrentList->GetCurrentParams(picture, type, name, path, param, c[0], c[1], c[2], c[3]))
        return;
    for (int index : m_pPresetsWnd->m_selection)
        m_pPresetsWnd->UpdateCurrentPreset(index, type, path, param, c[0], c[1], c[2], c[3], picture);
}

void CEditChannelDlg::Copy()
{
    if (m_pPresetsWnd->m_selection.isEmpty())
        return;
    // Reached only with a selection, so Copy without one keeps the earlier clipboard.
    qDeleteAll(m_clipboard);
    m_clipboard.clear();
    for (int index : m_pPresetsWnd->m_selection) {
        CVXPreset* source = m_pChannel->presets.value(index);
        if (!source)
            continue;
        int at = 0;
        // Insertion sort by DMX start: starts 128, 0, 64 end up as 0, 64, 128. With <=, equal
        // starts keep the order of the selection.
        while (at < m_clipboard.size() && m_clipboard[at]->dmxStart <= source->dmxStart)
            at++;
        m_clipboard.insert(at, new CVXPreset(*source));
    }
    UpdateToolbar();
}

// Inserts clones, so the clipboard can be pasted again.
void CEditChannelDlg::PasteFrom(bool reverse)
{
    if (m_clipboard.isEmpty())
        return;
    const QList<int>& sel = m_pPresetsWnd->m_selection;
    // One index for all: after an append it holds the appended position, so
    // each further preset goes in before the one pasted last.
    int index = sel.isEmpty() ? -1 : sel.last() + 1;
    for (int k = 0; k < m_clipboard.size(); k++) {
        // Since each preset lands before the previous one, the order taken is the opposite of the
        // result. A clipboard of A, B, C is taken as C, B, A and ends up as A, B, C; with reverse
        // it is taken from A and ends up as C, B, A.
        CVXPreset* source = m_clipboard[reverse ? k : m_clipboard.size() - 1 - k];
        auto* copy = new CVXPreset(*source);
        // A clone of the default preset must not become a second default.
        copy->defaultPreset = false;
        auto* row = new CProfilePresetCtrl(copy, m_pChannel, LoadPresetPicture(copy->icon), m_pPresetsWnd);
        // On refusal the row and the clone still belong to this method. The row was built on the
        // clone, so it is deleted first. Presets pasted before the refusal stay, and the rest are
        // dropped.
        if (!m_pPresetsWnd->InsertPreset(index, copy, row)) {
            delete row;
            delete copy;
            break;
        }
    }
    UpdateToolbar();
}

void CEditChannelDlg::Paste()
{
    PasteFrom(false);
}

void CEditChannelDlg::ReversePaste()
{
    PasteFrom(true);
}
