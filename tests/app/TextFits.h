#pragma once
// Whether the texts widgets show fit the room they are given, measured with
// each widget's own font and style.
#include "base/VXTranslate.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QRadioButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>

namespace TextFits {

// Where a text is drawn: the room it may take and the font it is drawn with.
struct Place {
    QRect room;
    QFont font;
    int flags = Qt::AlignLeft | Qt::AlignVCenter;
};

// "" when the text fits its place, else what it needs and what it has.
inline QString Misfit(Place const& place, QString const& text)
{
    const QRect needed = QFontMetrics(place.font).boundingRect(place.room, place.flags, text);
    if (place.room.contains(needed))
        return QString();
    return QString("%1 x %2 needed, %3 x %4 given")
        .arg(needed.width())
        .arg(needed.height())
        .arg(place.room.width())
        .arg(place.room.height());
}

// A label's text as drawn: rich text as its plain words.
inline QString ShownText(QLabel const* label)
{
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

inline Place InLabel(QLabel const* label)
{
    const int margin = label->margin();
    const int indent = qMax(0, label->indent());
    int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
    if (label->buddy())
        flags |= Qt::TextShowMnemonic;
    return {label->contentsRect().adjusted(margin + indent, margin, -margin, -margin), label->font(), flags};
}

// The label of a combo box: its edit field less the pixel the style keeps on
// each side.
inline Place InCombo(QComboBox const* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    QRect room = field.adjusted(1, 0, -1, 0);
    if (!combo->itemIcon(combo->currentIndex()).isNull())
        room.setLeft(room.left() + combo->iconSize().width() + 4);
    return {room, combo->font()};
}

// An item's text in a view: its rectangle less the style's text margins and
// the icon beside it. None when the cell runs past the viewport's edge in a
// table or tree, where the user scrolls to it.
inline Place InItem(QAbstractItemView const* view, QModelIndex const& index)
{
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    QRect rect = view->visualRect(index);
    const bool list = qobject_cast<QListView const*>(view);
    if (!list && (rect.left() < 0 || rect.right() >= view->viewport()->width()))
        return {};
    if (list)
        rect = rect.intersected(QRect(0, rect.top(), view->viewport()->width(), rect.height()));
    QRect room = rect.adjusted(margin, 0, -margin, 0);
    auto const* listView = qobject_cast<QListView const*>(view);
    const bool iconAbove = listView && listView->viewMode() == QListView::IconMode;
    if (!iconAbove && !index.data(Qt::DecorationRole).isNull())
        room.setLeft(room.left() + view->iconSize().width() + 2 * margin);
    QFont font = view->font();
    const QVariant itemFont = index.data(Qt::FontRole);
    if (itemFont.canConvert<QFont>())
        font = itemFont.value<QFont>().resolve(font);
    // Only the width is measured: the row height is the view's concern.
    room.setTop(-100000);
    room.setBottom(100000);
    int flags = Qt::AlignLeft | Qt::AlignVCenter;
    if (iconAbove || (listView && listView->wordWrap()))
        flags |= Qt::TextWordWrap;
    return {room, font, flags};
}

inline Place InCell(QTableView const* table, int row, int column)
{
    return InItem(table, table->model()->index(row, column));
}

// The room beside a button's indicator or inside its frame, icon excluded.
inline Place InButton(QAbstractButton const* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox const*>(button))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton const*>(button))
        element = QStyle::SE_RadioButtonContents;
    else if (auto const* push = qobject_cast<QPushButton const*>(button)) {
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (push->menu())
            option.features |= QStyleOptionButton::HasMenu;
    }
    QRect room = button->style()->subElementRect(element, &option, button);
    if (!option.icon.isNull())
        room.setLeft(room.left() + option.iconSize.width() + 4);
    if (option.features & QStyleOptionButton::HasMenu)
        room.setRight(room.right() - button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button));
    room.setTop(-100000);
    room.setBottom(100000);
    const int align = element == QStyle::SE_PushButtonContents ? Qt::AlignHCenter : Qt::AlignLeft;
    return {room, button->font(), align | Qt::AlignVCenter | Qt::TextShowMnemonic};
}

// The title of a group box: from where the style puts it to the box's edge.
inline Place InGroupTitle(QGroupBox const* box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (box->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    return {QRect(label.left(), -100000, box->width() - label.left(), 200000), box->font(),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic};
}

inline Place InTab(QTabBar const* bar, int tab)
{
    QStyleOptionTab option;
    option.initFrom(bar);
    option.rect = bar->tabRect(tab);
    option.text = bar->tabText(tab);
    option.icon = bar->tabIcon(tab);
    option.iconSize = bar->iconSize();
    option.shape = bar->shape();
    option.documentMode = bar->documentMode();
    QRect room = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
    room.setTop(-100000);
    room.setBottom(100000);
    return {room, bar->font(), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic};
}

// Each text the widget itself shows that its room cuts:
// "class name "text": W x H needed, w x h given".
inline QStringList CutTexts(QWidget const* widget)
{
    QList<QPair<QString, Place>> shown;
    if (auto const* label = qobject_cast<QLabel const*>(widget)) {
        if (!label->text().isEmpty())
            shown.append({ShownText(label), InLabel(label)});
    } else if (auto const* tool = qobject_cast<QToolButton const*>(widget)) {
        // Laid out by the tool bar from its size hint, which holds the text.
        if (tool->toolButtonStyle() != Qt::ToolButtonIconOnly && !tool->text().isEmpty() &&
            tool->width() < tool->sizeHint().width())
            return {QString("%1 %2 \"%3\": %4 wide needed, %5 given")
                        .arg(widget->metaObject()->className(), widget->objectName(), tool->text())
                        .arg(tool->sizeHint().width())
                        .arg(tool->width())};
    } else if (auto const* button = qobject_cast<QAbstractButton const*>(widget)) {
        if (!button->text().isEmpty())
            shown.append({button->text(), InButton(button)});
    } else if (auto const* box = qobject_cast<QGroupBox const*>(widget)) {
        if (!box->title().isEmpty())
            shown.append({box->title(), InGroupTitle(box)});
    } else if (auto const* combo = qobject_cast<QComboBox const*>(widget)) {
        if (!combo->isEditable() && !combo->currentText().isEmpty())
            shown.append({combo->currentText(), InCombo(combo)});
    } else if (auto const* bar = qobject_cast<QTabBar const*>(widget)) {
        for (int tab = 0; tab < bar->count(); tab++)
            if (bar->isTabVisible(tab) && !bar->tabText(tab).isEmpty())
                shown.append({bar->tabText(tab), InTab(bar, tab)});
    } else if (auto const* view = qobject_cast<QAbstractItemView const*>(widget)) {
        QAbstractItemModel const* model = view->model();
        if (model && !qobject_cast<QHeaderView const*>(view)) {
            const QRect visible = view->viewport()->rect();
            auto const* table = qobject_cast<QTableView const*>(view);
            auto const* tree = qobject_cast<QTreeView const*>(view);
            for (int row = 0; row < model->rowCount(); row++) {
                if ((table && table->isRowHidden(row)) || (tree && tree->isRowHidden(row, view->rootIndex())))
                    continue;
                for (int column = 0; column < model->columnCount(); column++) {
                    if ((table && table->isColumnHidden(column)) || (tree && tree->isColumnHidden(column)))
                        continue;
                    const QModelIndex index = model->index(row, column, view->rootIndex());
                    const QString text = index.data(Qt::DisplayRole).toString();
                    if (text.isEmpty() || !view->visualRect(index).intersects(visible))
                        continue;
                    const Place place = InItem(view, index);
                    if (place.room.isValid())
                        shown.append({text, place});
                }
            }
        }
    }
    QStringList cut;
    for (auto const& [text, place] : shown) {
        const QString misfit = Misfit(place, text);
        if (!misfit.isEmpty())
            cut << QString("%1 %2 \"%3\": %4").arg(widget->metaObject()->className(), widget->objectName(), text, misfit);
    }
    return cut;
}

// Watches every widget painted while it lives and names, once each, the
// texts cut in the language current then.
class TextWatch : public QObject {
public:
    QStringList cut;

    TextWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~TextWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    TextWatch(TextWatch const&) = delete;
    TextWatch& operator=(TextWatch const&) = delete;

    void Check(QWidget const* widget)
    {
        if (!widget->isVisible())
            return;
        // The window, and the program's own widget around the control.
        QString owner = widget->window()->metaObject()->className();
        for (QWidget const* up = widget->parentWidget(); up && up != widget->window(); up = up->parentWidget())
            if (!QByteArray(up->metaObject()->className()).startsWith('Q')) {
                owner += QString(" > ") + up->metaObject()->className();
                break;
            }
        const QString where = QString("%1, %2: ").arg(CVXTranslate::GetTitle(CVXTranslate::GetLanguage()), owner);
        for (QString const& text : CutTexts(widget)) {
            // Once a text, whatever the room it had each time.
            const QString shown = where + text.left(text.lastIndexOf("\": ") + 1);
            if (!seen.contains(shown)) {
                seen << shown;
                cut << where + text;
            }
        }
    }

private:
    QSet<QString> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // A view paints its items on its viewport.
        if (auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget()))
            if (view->viewport() == widget)
                widget = view;
        Check(widget);
        return false;
    }
};

} // namespace TextFits
