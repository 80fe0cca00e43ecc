/*
 * Shows a channel's presets as a vertical strip of rows, where values are typed and presets are
 * added, moved, copied or changed by drag and drop. The strip's m_rows and the channel's presets
 * are parallel lists: row i edits preset i, so both must change together. New and moved presets go
 * through InsertPreset, which asks PlacePresetRange for room before it touches either list. Edits
 * of a start or end go through the range helpers, after which the rows reread their values.
 * StartDragging parks the dragged preset in m_pMovedPreset and m_pMovedRow, where dropEvent picks
 * it up.
 */
#include "PresetsStrip.h"
#include "ChannelsStrip.h"
#include "EditChannelDlg.h"
#include "PresetPayload.h"
#include "PresetRanges.h"
#include "base/UserFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include "show/PresetColors.h"
#include "show/VXProfile.h"
#include <QBoxLayout>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QIntValidator>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

QPixmap LoadPresetPicture(QString const& path)
{
    if (path.startsWith(QLatin1String(":/")))
        return UserFile::ReadPixmap(path);
    // A backslash also separates folders on Windows, so it is refused outright: the split on '/'
    // below would see "System/..\x" as the parts "System" and "..\x" and miss the step upwards.
    if (!path.startsWith(QLatin1String("System/")) || QDir::isAbsolutePath(path) || path.contains(QLatin1Char('\\')))
        return QPixmap();
    // Whole parts are compared, so "System/a..b.png" passes while "System/a/../b.png" gives the
    // empty picture.
    for (QString const& part : path.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return QPixmap();
    return UserFile::ReadPixmap(QDir::current().filePath(path));
}

// Milliseconds from the replaceable clock of CProfileChannelCtrl when one is set, else from the
// system. A row's creation time and the test in OnPresetDelete must come from this same source, or
// their difference means nothing.
static qint64 Now()
{
    return CProfileChannelCtrl::clock ? CProfileChannelCtrl::clock() : QDateTime::currentMSecsSinceEpoch();
}

// Text that does not parse as an int, such as an empty field, counts as 0. The value is not
// limited here; OnDefaultChanged does its own clamping.
static int TypedValue(QLineEdit* edit)
{
    bool ok = false;
    const int v = edit->text().toInt(&ok);
    return ok ? v : 0;
}

// ---------------------------------------------------------------- row

CProfilePresetCtrl::CProfilePresetCtrl(CVXPreset* preset, CVXChannel* channel, QPixmap const& picture,
                                       CProfilePresetsWnd* strip)
    : QWidget(strip), m_picture(picture), m_pPreset(preset), m_pChannel(channel), m_pStrip(strip), m_created(Now())
{
    // Read once, while the row is built: a gobo gets the Rotary and Shake boxes and a height of 65
    // instead of 60.
    const bool gobo = preset->type == vxPresetGobo;
    m_pNameEdit = new QLineEdit(preset->name, this);
    // One validator serves the three value edits. setValidator does not take ownership, so the row
    // is its parent and frees it.
    auto* validator = new QIntValidator(0, 255, this);
    auto makeEdit = [&]() {
        auto* e = new QLineEdit(this);
        e->setAlignment(Qt::AlignCenter);
        e->setMaximumWidth(30);
        e->setValidator(validator);
        return e;
    };
    m_pStartEdit = makeEdit();
    m_pDefaultEdit = makeEdit();
    m_pEndEdit = makeEdit();
    m_pDefaultCheck = new QCheckBox(CVXTranslate::GetVXWord(83), this);
    m_pDefaultCheck->setChecked(preset->defaultPreset);
    // The preset copy drops the flag for kinds that cannot be default, so the
    // box is offered only where the choice lasts.
    m_pDefaultCheck->setEnabled(preset->CanBeDefaultPreset());
    m_pDeleteButton = new QPushButton(this);
    m_pDeleteButton->setIcon(QIcon(QStringLiteral(":/Tavrex/Images/Patch/Remove.png")));
    m_pDeleteButton->setFixedSize(22, 22);
    // Inside a dialog, Enter presses an auto-default button, so confirming a typed value could
    // otherwise delete a preset.
    m_pDeleteButton->setAutoDefault(false);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Keeps the left 60 pixels free for paintEvent, which draws a 48 pixel square there starting
    // at x = 6.
    row->addSpacing(60);
    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(0, 6, 0, 4);
    middle->setSpacing(2);
    middle->addWidget(m_pNameEdit);
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(m_pDefaultCheck);
    checkRow->addWidget(m_pDeleteButton);
    middle->addLayout(checkRow);
    if (gobo) {
        m_pRotaryCheck = new QCheckBox(QStringLiteral("Rotary"), this);
        m_pRotaryCheck->setChecked(preset->rotary);
        m_pShakeCheck = new QCheckBox(QStringLiteral("Shake"), this);
        m_pShakeCheck->setChecked(preset->shake);
        auto* flags = new QHBoxLayout;
        flags->addWidget(m_pRotaryCheck);
        flags->addWidget(m_pShakeCheck);
        middle->addLayout(flags);
        connect(m_pRotaryCheck, SIGNAL(stateChanged(int)), this, SLOT(OnPresetRotaryChanged(int)));
        connect(m_pShakeCheck, SIGNAL(stateChanged(int)), this, SLOT(OnPresetShakeChanged(int)));
    }
    row->addLayout(middle);
    auto* values = new QVBoxLayout;
    values->setContentsMargins(2, 4, 4, 4);
    values->setSpacing(2);
    // The end value stands above the start value, in keeping with the strip, where the ranges rise
    // from bottom to top.
    values->addWidget(m_pEndEdit);
    values->addWidget(m_pDefaultEdit);
    values->addWidget(m_pStartEdit);
    row->addLayout(values);
    setFixedHeight(gobo ? 65 : 60);
    UpdateValues();

    // Connected after the fields have their first values, so filling them runs no slot. An early
    // OnDefaultPresetChanged would clear the default flag of the rows already in the strip.
    connect(m_pNameEdit, SIGNAL(editingFinished()), this, SLOT(OnNameChanged()));
    connect(m_pStartEdit, SIGNAL(editingFinished()), this, SLOT(OnStartChanged()));
    connect(m_pEndEdit, SIGNAL(editingFinished()), this, SLOT(OnEndChanged()));
    connect(m_pDefaultEdit, SIGNAL(editingFinished()), this, SLOT(OnDefaultChanged()));
    connect(m_pDefaultCheck, SIGNAL(stateChanged(int)), this, SLOT(OnDefaultPresetChanged(int)));
    connect(m_pDeleteButton, SIGNAL(pressed()), this, SLOT(OnPresetDelete()));
}

// Rereads the three values from the preset. setText does not emit editingFinished, so a refresh
// does not run the edit slots again.
void CProfilePresetCtrl::UpdateValues()
{
    m_pStartEdit->setText(QStringLiteral("%1").arg(m_pPreset->dmxStart));
    m_pDefaultEdit->setText(QStringLiteral("%1").arg(m_pPreset->dmxDefault));
    m_pEndEdit->setText(QStringLiteral("%1").arg(m_pPreset->dmxEnd));
}

void CProfilePresetCtrl::SetPicture(QPixmap const& picture)
{
    m_picture = picture;
    update();
}

void CProfilePresetCtrl::OnNameChanged()
{
    m_pPreset->name = m_pNameEdit->text();
}

// The row's place in m_rows is also its preset's index in the channel. A row taken out of the
// strip, as during a move, finds -1 and its edit is ignored.
void CProfilePresetCtrl::OnStartChanged()
{
    const int i = m_pStrip->m_rows.indexOf(this);
    if (i < 0)
        return;
    // SetPresetStart gets the whole list, so every row is refreshed, not just this one. The
    // returned width stays in the strip for the next InsertPreset.
    m_pStrip->m_rangeWidth = SetPresetStart(m_pChannel->presets, i, TypedValue(m_pStartEdit));
    m_pStrip->UpdateRows();
}

// Same path as OnStartChanged, for the upper end of the range.
void CProfilePresetCtrl::OnEndChanged()
{
    const int i = m_pStrip->m_rows.indexOf(this);
    if (i < 0)
        return;
    m_pStrip->m_rangeWidth = SetPresetEnd(m_pChannel->presets, i, TypedValue(m_pEndEdit));
    m_pStrip->UpdateRows();
}

void CProfilePresetCtrl::OnDefaultChanged()
{
    // The default must lie within the preset's own range: with 10 to 20, typing 200 stores 20 and
    // typing 5 stores 10. UpdateValues then shows the stored number in place of the typed one.
    m_pPreset->dmxDefault = static_cast<unsigned char>(
        std::clamp(TypedValue(m_pDefaultEdit), int(m_pPreset->dmxStart), int(m_pPreset->dmxEnd)));
    UpdateValues();
}

// Keeps at most one default among the rows. Checking this box unchecks the others; each box that
// changes runs this slot for its own row with an unchecked state and leaves at the early return,
// so the calls do not go round in a circle.
void CProfilePresetCtrl::OnDefaultPresetChanged(int state)
{
    m_pPreset->defaultPreset = state == Qt::Checked;
    if (!m_pPreset->defaultPreset)
        return;
    for (CProfilePresetCtrl* row : m_pStrip->m_rows) {
        if (row == this)
            continue;
        row->m_pPreset->defaultPreset = false;
        row->m_pDefaultCheck->setChecked(false);
    }
}

void CProfilePresetCtrl::OnPresetRotaryChanged(int state)
{
    m_pPreset->rotary = state == Qt::Checked;
    update();
}

void CProfilePresetCtrl::OnPresetShakeChanged(int state)
{
    m_pPreset->shake = state == Qt::Checked;
    update();
}

// Presses within guardMs of the row's creation are ignored, so a press that lands on a row which
// has only just appeared under the mouse deletes nothing.
void CProfilePresetCtrl::OnPresetDelete()
{
    if (Now() - m_created < CProfileChannelCtrl::guardMs)
        return;
    m_pStrip->DeletePreset(this);
}

void CProfilePresetCtrl::paintEvent(QPaintEvent*)
{
    // Loaded at the first paint and shared by the rows from then on. A QPixmap needs the running
    // application, so these cannot become globals.
    static const QPixmap rotary(QStringLiteral(":/Tavrex/Images/Channels/Rotary.png"));
    static const QPixmap shake(QStringLiteral(":/Tavrex/Images/Channels/Shake.png"));
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_bSelected)
        p.fillRect(rect(), QColor(176, 176, 196));
    // Centred in height: y is 6 in a row of 60 and 8 in a gobo row of 65.
    const QRect square(6, (height() - 48) / 2, 48, 48);
    const QColor frame(115, 115, 110);
    switch (m_pPreset->type) {
    case vxPresetHalfColor:
        DrawPresetColors(&p, square, m_pPreset->effectType, m_pPreset->colors);
        p.setPen(frame);
        p.drawRect(square);
        break;
    case vxPresetColor:
        p.fillRect(square, m_pPreset->colors[0]);
        p.setPen(frame);
        p.drawRect(square);
        break;
    // The colour kinds above ignore m_picture. Here an empty picture leaves the square blank, and
    // the gobo images are laid over the picture, so rotary and shake can both show.
    default:
        if (!m_picture.isNull())
            p.drawPixmap(square, m_picture);
        if (m_pPreset->type == vxPresetGobo) {
            if (m_pPreset->rotary)
                p.drawPixmap(square, rotary);
            if (m_pPreset->shake)
                p.drawPixmap(square, shake);
        }
    }
    p.setPen(frame);
    p.drawRect(0, 0, width() - 1, height() - 1);
}

// ---------------------------------------------------------------- strip

CProfilePresetsWnd::CProfilePresetsWnd(CVXChannel* channel, QWidget* dialog)
    : QWidget(dialog), m_pDialog(dialog), m_pChannel(channel)
{
    setAcceptDrops(true);
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setSpacing(1);
    m_pLayout->setContentsMargins(4, 4, 4, 4);
    // Rows are appended in preset order, which sets up the match between m_rows and the channel's
    // list that the index lookups rely on.
    for (CVXPreset* preset : channel->presets)
        m_rows.append(new CProfilePresetCtrl(preset, channel, LoadPresetPicture(preset->icon), this));
    Relayout();
}

// A preset taken out by a move drag is in no channel list, so the strip has to free it. Its row is
// a child widget and goes with the strip.
CProfilePresetsWnd::~CProfilePresetsWnd()
{
    delete m_pMovedPreset;
}

// Rebuilds the layout from m_rows. Deleting what takeAt returns frees the layout items but not the
// row widgets. With rows 0, 1 and 2 the order added is stretch, 2, 1, 0; show() brings back a row
// that a move had hidden.
void CProfilePresetsWnd::Relayout()
{
    while (m_pLayout->count() > 0)
        delete m_pLayout->takeAt(0);
    // The rows stand on the bottom edge, the last preset on top.
    m_pLayout->addStretch();
    for (int i = m_rows.size() - 1; i >= 0; i--) {
        m_pLayout->addWidget(m_rows[i]);
        m_rows[i]->show();
    }
}

void CProfilePresetsWnd::UpdateRows()
{
    for (CProfilePresetCtrl* row : m_rows)
        row->UpdateValues();
}

// Leaves m_selection empty; the caller appends the index. The row need not be in m_rows yet, so
// its flag is set directly and not by the loop.
void CProfilePresetsWnd::SelectOnly(CProfilePresetCtrl* row)
{
    for (CProfilePresetCtrl* r : m_rows)
        if (r->m_bSelected) {
            r->m_bSelected = false;
            r->update();
        }
    m_selection.clear();
    row->m_bSelected = true;
}

// Puts a preset and its row at the same index of both lists. On false neither has been inserted
// and the caller still owns them. On true the preset belongs to the channel's list.
bool CProfilePresetsWnd::InsertPreset(int& index, CVXPreset* preset, CProfilePresetCtrl* row)
{
    QList<CVXPreset*>& presets = m_pChannel->presets;
    // An index out of range means the end of the list, the top of the strip; this is how the -1 of
    // FindPreset is taken. The reference hands the corrected index back to the caller.
    if (index < 0 || index > presets.size())
        index = presets.size();
    // Neighbours are taken before the insertion, while index - 1 and index are still the presets
    // on either side of the gap.
    CVXPreset* prev = index > 0 ? presets[index - 1] : nullptr;
    CVXPreset* next = index < presets.size() ? presets[index] : nullptr;
    if (!PlacePresetRange(presets, index, m_rangeWidth, preset)) {
        VXWarning(this, CVXTranslate::GetVXWord(69), CVXTranslate::GetVXWord(78));
        return false;
    }
    SelectOnly(row);
    m_selection.append(index);
    // With effectType -2 the two halves follow plain colour neighbours. Between red below and blue
    // above, colors[0] becomes red and colors[1] blue; a side without a plain colour keeps what
    // the preset brought.
    if (preset->type == vxPresetHalfColor && preset->effectType == -2) {
        if (prev && prev->type == vxPresetColor)
            preset->colors[0] = prev->colors[0];
        if (next && next->type == vxPresetColor)
            preset->colors[1] = next->colors[0];
    }
    presets.insert(index, preset);
    m_rows.insert(index, row);
    // Must come before the setChecked calls below, because the slots they run write to the row's
    // m_pPreset.
    row->m_pPreset = preset;
    row->m_pChannel = m_pChannel;
    // A gobo placed after a rotary or shaking gobo takes over those flags. They are only switched
    // on here, never off.
    if (preset->type == vxPresetGobo && prev && prev->type == vxPresetGobo) {
        if (prev->rotary) {
            preset->rotary = true;
            row->m_pRotaryCheck->setChecked(true);
        }
        if (prev->shake) {
            preset->shake = true;
            row->m_pShakeCheck->setChecked(true);
        }
    }
    preset->SetDefaultValue();
    Relayout();
    UpdateRows();
    row->update();
    return true;
}

// Builds a preset and its row from dropped data and inserts them. The preset is filled in before
// the row is made, since the row's constructor reads its type, name and flags.
void CProfilePresetsWnd::InsertDropPreset(int index, int type, QString const& name, QString const& iconPath,
                                          int effectType, int colour1, int colour2, int colour3, int colour4,
                                          QPixmap const& picture)
{
    auto* preset = new CVXPreset();
    preset->type = type;
    preset->name = name;
    preset->icon = iconPath;
    switch (type) {
    case vxPresetDimmer: case vxPresetIris: case vxPresetZoom: case 17: case 19: case 24: {
        // For the kinds listed, the first preset of a channel without a default becomes the
        // default; later ones do not, so a second default does not arise here.
        bool hasDefault = false;
        for (CVXPreset* p : m_pChannel->presets)
            hasDefault = hasDefault || p->defaultPreset;
        // Only where the flag survives the preset copy.
        preset->defaultPreset = !hasDefault && preset->CanBeDefaultPreset();
        break;
    }
    default:
        break;
    }
    const int colours[4] = {colour1, colour2, colour3, colour4};
    if (type == vxPresetColor)
        preset->colors[0] = CPresetPayload::FromValue(colour1);
    else if (type == vxPresetHalfColor)
        for (int i = 0; i < 4; i++)
            preset->colors[i] = CPresetPayload::FromValue(colours[i]);
    preset->effectType = effectType;
    preset->UpdateParams(16);
    auto* row = new CProfilePresetCtrl(preset, m_pChannel, picture, this);
    // A refused preset was never in the channel, so both objects are freed here. The row can be
    // deleted at once, as none of its own events is running.
    if (!InsertPreset(index, preset, row)) {
        delete row;
        delete preset;
    }
    emit selChanged();
}

// Turns an existing preset into another kind in place. Its name and range fields are not assigned
// here, and an index outside the list changes nothing.
void CProfilePresetsWnd::UpdateCurrentPreset(int index, int type, QString const& iconPath, int effectType,
                                             int colour1, int colour2, int colour3, int colour4, QPixmap const& picture)
{
    Q_UNUSED(colour3);
    Q_UNUSED(colour4);
    QList<CVXPreset*>& presets = m_pChannel->presets;
    if (index < 0 || index >= presets.size())
        return;
    CVXPreset* p = presets[index];
    p->type = type;
    p->icon = iconPath;
    if (type == vxPresetHalfColor) {
        if (effectType != -2) {
            p->colors[0] = CPresetPayload::FromValue(colour1);
            p->colors[1] = CPresetPayload::FromValue(colour2);
        } else {
            // value() gives null for an index outside the list, so the first and last presets
            // simply lack a neighbour and take the passed colour on that side.
            CVXPreset* prev = presets.value(index - 1);
            CVXPreset* next = presets.value(index + 1);
            p->colors[0] = prev && prev->type == vxPresetColor ? prev->colors[0] : CPresetPayload::FromValue(colour1);
            p->colors[1] = next && next->type == vxPresetColor ? next->colors[0] : CPresetPayload::FromValue(colour2);
        }
    } else if (type == vxPresetColor) {
        p->colors[0] = CPresetPayload::FromValue(colour1);
    }
    p->effectType = effectType;
    p->UpdateParams(16);
    CProfilePresetCtrl* row = m_rows[index];
    // A kind that cannot be default would lose the flag at the next copy.
    if (!p->CanBeDefaultPreset() && p->defaultPreset) {
        p->defaultPreset = false;
        row->m_pDefaultCheck->setChecked(false);
    }
    row->m_pDefaultCheck->setEnabled(p->CanBeDefaultPreset());
    row->SetPicture(picture);
}

// Gives the parked preset and row to InsertPreset, or frees both if they do not fit.
void CProfilePresetsWnd::InsertExistingPreset(int index)
{
    if (!m_pMovedPreset || !m_pMovedRow)
        return;
    CVXPreset* preset = m_pMovedPreset;
    CProfilePresetCtrl* row = m_pMovedRow;
    // Cleared before the insertion: from here on the channel or the deletes below own the preset,
    // and a pointer left behind would make the destructor free it again.
    m_pMovedPreset = nullptr;
    m_pMovedRow = nullptr;
    if (!InsertPreset(index, preset, row)) {
        delete row;
        delete preset;
    }
    emit selChanged();
}

void CProfilePresetsWnd::DeletePreset(CProfilePresetCtrl* row)
{
    const int i = m_rows.indexOf(row);
    if (i < 0)
        return;
    m_pLayout->removeWidget(row);
    delete m_pChannel->presets.takeAt(i);
    m_rows.removeAt(i);
    row->deleteLater(); // the press that asked for it is still running in it
    row->hide();
    m_selection.removeAll(i);
    // Later rows have moved down by one. With 1 and 3 selected, deleting row 2 leaves the
    // selection at 1 and 2.
    for (int& s : m_selection)
        if (s > i)
            s--;
    emit selChanged();
}

// Works on a copy of the selection, sorted and without duplicates. A Ctrl press on a selected row
// appends its index a second time, and deleting by that index twice would take a neighbour too.
void CProfilePresetsWnd::DeleteSelectedPresets()
{
    QList<int> indexes = m_selection;
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    // From the highest index down, so that a removal does not shift the ones still to come: for 1
    // and 3, preset 3 goes first.
    for (int k = indexes.size() - 1; k >= 0; k--) {
        const int i = indexes[k];
        if (i < 0 || i >= m_rows.size())
            continue;
        CProfilePresetCtrl* row = m_rows.takeAt(i);
        m_pLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
        delete m_pChannel->presets.takeAt(i);
    }
    m_selection.clear();
    emit selChanged();
}

// The area to highlight under p: a whole row, the gap between two rows, or the free space above or
// below them. The bottom right corner lies one pixel beyond the area in both directions, which
// paintEvent takes off again.
QRect CProfilePresetsWnd::TargetSquare(QPoint const& p) const
{
    if (m_rows.isEmpty())
        return QRect(QPoint(0, 0), QPoint(width(), height()));
    for (int i = 0; i < m_rows.size(); i++) {
        const QRect r = m_rows[i]->geometry();
        if (r.contains(p))
            return QRect(QPoint(0, r.top()), QPoint(width(), r.bottom() + 1));
        // Rows are scanned from the bottom upwards, so a point below row i that no earlier row
        // caught lies in the gap between row i and row i - 1.
        if (p.y() > r.bottom()) {
            if (i == 0)
                return QRect(QPoint(0, r.bottom()), QPoint(width(), height()));
            return QRect(QPoint(0, r.bottom() + 1), QPoint(width(), m_rows[i - 1]->geometry().top()));
        }
    }
    return QRect(QPoint(0, 0), QPoint(width(), m_rows.last()->geometry().top()));
}

// The insert position for a point. On row i it is i + 1, so the new preset lands above that row;
// below row 0 it is 0, and above the top row -1, which InsertPreset reads as the end.
int CProfilePresetsWnd::FindPreset(QPoint const& p) const
{
    for (int i = 0; i < m_rows.size(); i++) {
        const QRect r = m_rows[i]->geometry();
        if (p.y() > r.bottom())
            return i;
        if (r.contains(p))
            return i + 1;
    }
    return -1;
}

// Runs a whole drag of one row. A move takes the preset out of the channel first; a copy leaves it
// in place and lets dropEvent make the duplicate.
void CProfilePresetsWnd::StartDragging(int index, bool copy)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_bDragStarted = true;
    m_bCopyDrag = copy;
    CProfilePresetCtrl* row = m_rows[index];
    CVXPreset* preset = m_pChannel->presets[index];
    m_pMovedPreset = preset;
    m_pMovedRow = row;
    // Both lists lose the entry at once to stay parallel. The selection holds indexes that are now
    // out of date, so it is dropped.
    if (!copy) {
        m_pChannel->presets.removeAt(index);
        m_rows.removeAt(index);
        m_pLayout->removeWidget(row);
        row->hide();
        m_selection.clear();
    }
    CPresetPayload payload;
    payload.picture = row->m_picture;
    payload.type = preset->type;
    payload.name = preset->name;
    payload.iconPath = preset->icon;
    payload.effectType = preset->effectType;
    for (int i = 0; i < 4; i++)
        payload.colors[i] = CPresetPayload::ToValue(preset->colors[i]);
    const Qt::DropAction action = StartPresetDrag(this, payload, row->m_picture,
                                                  QPoint(row->m_picture.width() / 2, row->m_picture.height() / 2),
                                                  Qt::MoveAction);
    if (copy) {
        // Dropped copies went in during the drop; the original never moved.
        m_pMovedPreset = nullptr;
        m_pMovedRow = nullptr;
    } else if (action != Qt::MoveAction && m_pMovedPreset) {
        InsertExistingPreset(index);
        update();
    }
    m_bCopyDrag = false;
}

void CProfilePresetsWnd::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(CPresetPayload::mimeType))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CProfilePresetsWnd::dragMoveEvent(QDragMoveEvent* event)
{
    const QRect old = m_rcTarget;
    if (!event->mimeData()->hasFormat(CPresetPayload::mimeType)) {
        m_rcTarget = QRect(0, 0, -1, -1);
        event->ignore();
    } else {
        m_rcTarget = TargetSquare(event->pos());
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
    // Covers the old and the new highlight, so the old one is wiped in the same repaint.
    update(old.united(m_rcTarget));
}

void CProfilePresetsWnd::dragLeaveEvent(QDragLeaveEvent* event)
{
    const QRect old = m_rcTarget;
    m_rcTarget = QRect(0, 0, -1, -1);
    update(old);
    event->accept();
}

void CProfilePresetsWnd::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(CPresetPayload::mimeType)) {
        m_rcTarget = QRect(0, 0, -1, -1);
        event->ignore();
        return;
    }
    int index = FindPreset(event->pos());
    // A parked preset means the drag started in this strip, so the object itself is used and the
    // mime data is not read.
    if (m_pMovedPreset && m_pMovedRow) {
        if (m_bCopyDrag) {
            // The parked pointers are switched to a fresh copy, leaving the original alone. The
            // default flag is cleared before the row is built, as the row's box is set from it and
            // the channel would otherwise have two defaults.
            auto* copy = new CVXPreset(*m_pMovedPreset);
            copy->defaultPreset = false;
            m_pMovedRow = new CProfilePresetCtrl(copy, m_pChannel, m_pMovedRow->m_picture, this);
            m_pMovedPreset = copy;
        }
        InsertExistingPreset(index);
    } else {
        CPresetPayload payload;
        if (payload.Read(event->mimeData())) {
            // Ctrl changes the preset under the mouse instead of adding one. FindPreset gives i +
            // 1 on row i, hence the - 1; below the bottom row this makes -1 and above the top row
            // -2, and both are ignored.
            if (event->keyboardModifiers() & Qt::ControlModifier) {
                UpdateCurrentPreset(index - 1, payload.type, payload.iconPath, payload.effectType, payload.colors[0],
                                    payload.colors[1], payload.colors[2], payload.colors[3], payload.picture);
            } else {
                InsertDropPreset(index, payload.type, payload.name, payload.iconPath, payload.effectType,
                                 payload.colors[0], payload.colors[1], payload.colors[2], payload.colors[3],
                                 payload.picture);
                if (auto* dlg = qobject_cast<CEditChannelDlg*>(m_pDialog))
                    dlg->EnsurePresetVisible(index);
            }
        }
    }
    m_rcTarget = QRect(0, 0, -1, -1);
    update();
    // StartDragging treats any other action as a drag that did not land.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void CProfilePresetsWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // TargetSquare's corner is one pixel too far right and down, so for a row the fill ends
    // exactly at the row's last pixel.
    if (m_rcTarget.isValid())
        p.fillRect(QRect(m_rcTarget.topLeft(), m_rcTarget.bottomRight() - QPoint(1, 1)), QColor(219, 219, 232));
}

// Presses arrive here from the rows too, since a plain QWidget passes on mouse events it does not
// handle, with the position in strip coordinates. Without Ctrl the pressed row replaces the
// selection; with Ctrl it is added.
void CProfilePresetsWnd::mousePressEvent(QMouseEvent* event)
{
    m_bDragStarted = false;
    const bool control = event->modifiers() & Qt::ControlModifier;
    if (!control)
        m_selection.clear();
    const QPoint pos = event->pos();
    for (int i = 0; i < m_rows.size(); i++) {
        CProfilePresetCtrl* row = m_rows[i];
        if (row->geometry().contains(pos)) {
            row->m_bSelected = true;
            m_selection.append(i);
        } else if (!control) {
            row->m_bSelected = false;
        }
        row->update();
    }
    emit selChanged();
    update();
}

// The first move with a button held starts the drag, provided exactly one index is selected.
// m_bDragStarted stays set until the next press, so one press gives at most one drag.
void CProfilePresetsWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton)
        return;
    if (m_selection.size() == 1 && !m_bDragStarted)
        StartDragging(m_selection.first(), event->modifiers() & Qt::ControlModifier);
}
