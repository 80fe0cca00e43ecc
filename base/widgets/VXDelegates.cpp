#include "VXDelegates.h"
#include "FitText.h"
#include "VXTimeEdit.h"
#include "base/VXTranslate.h"
#include <QComboBox>

namespace {
const QString timeFormat = QStringLiteral("mm'm' ss's' zzz");

// The cell's rectangle, as wide and as high as the editor needs to show its
// texts whole: a cell is laid out for the text it holds, smaller than the
// editor's boxes (a combo box's Chinese or Korean line is higher than a
// row). Centred on the cell's height, kept inside the view.
void PlaceEditor(QWidget* editor, QRect const& cell)
{
    const QSize needed(TextWidth(editor), editor->sizeHint().height());
    QRect rect = cell;
    rect.setWidth(qMax(cell.width(), needed.width()));
    if (needed.height() > cell.height()) {
        rect.setHeight(needed.height());
        rect.moveTop(cell.top() - (needed.height() - cell.height()) / 2);
    }
    if (QWidget const* viewport = editor->parentWidget()) {
        rect.moveRight(qMin(rect.right(), viewport->width() - 1));
        rect.moveBottom(qMin(rect.bottom(), viewport->height() - 1));
    }
    rect.moveTopLeft(QPoint(qMax(0, rect.left()), qMax(0, rect.top())));
    editor->setGeometry(rect);
}
}

CTimeBoxDelegate::CTimeBoxDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

QWidget* CTimeBoxDelegate::createEditor(QWidget* parent, QStyleOptionViewItem const&, QModelIndex const&) const
{
    return new CVXTimeEdit(parent, true);
}

void CTimeBoxDelegate::setEditorData(QWidget* editor, QModelIndex const& index) const
{
    auto* edit = static_cast<CVXTimeEdit*>(editor);
    QTime time = QTime::fromString(index.data(Qt::EditRole).toString(), timeFormat);
    // A cell not written by the program opens at zero.
    if (!time.isValid())
        time = QTime(0, 0);
    edit->setTime(time);
    // After setTime, so the initial value is not reported; once only, since
    // the view calls this again whenever the cell changes.
    connect(edit, &CVXTimeEdit::timeChanged, this, &CTimeBoxDelegate::OnTimeChanged, Qt::UniqueConnection);
}

void CTimeBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const
{
    model->setData(index, static_cast<CVXTimeEdit*>(editor)->time().toString(timeFormat), Qt::EditRole);
}

void CTimeBoxDelegate::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                                            QModelIndex const&) const
{
    PlaceEditor(editor, option.rect);
}

void CTimeBoxDelegate::OnTimeChanged(QTime const& time)
{
    emit timeChanged(time);
}

CComboBoxDelegate::CComboBoxDelegate(QObject* parent)
    : QItemDelegate(parent)
{
}

QWidget* CComboBoxDelegate::createEditor(QWidget* parent, QStyleOptionViewItem const&, QModelIndex const&) const
{
    return new QComboBox(parent);
}

void CComboBoxDelegate::setEditorData(QWidget* editor, QModelIndex const& index) const
{
    if (m_bCommitting)
        return;
    auto* combo = static_cast<QComboBox*>(editor);
    combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    combo->showPopup();
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CComboBoxDelegate::OnComboChanged,
            Qt::UniqueConnection);
}

void CComboBoxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const
{
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}

void CComboBoxDelegate::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                                             QModelIndex const&) const
{
    PlaceEditor(editor, option.rect);
}

void CComboBoxDelegate::OnComboChanged(int index)
{
    auto* editor = qobject_cast<QWidget*>(sender());
    m_bCommitting = true;
    emit comboChanged(index);
    if (editor) {
        emit commitData(editor);
        emit closeEditor(editor);
    }
    m_bCommitting = false;
}

CComboFadeDelegate::CComboFadeDelegate(QObject* parent)
    : CComboBoxDelegate(parent)
{
}

QWidget* CComboFadeDelegate::createEditor(QWidget* parent, QStyleOptionViewItem const& option,
                                          QModelIndex const& index) const
{
    auto* combo = static_cast<QComboBox*>(CComboBoxDelegate::createEditor(parent, option, index));
    combo->addItem(CVXTranslate::GetVXWord(125));
    combo->addItem(CVXTranslate::GetVXWord(126));
    return combo;
}
