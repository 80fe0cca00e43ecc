#pragma once
// Whether the texts widgets show fit the room they are given, measured with
// each widget's own font and style.
#include "base/VXTranslate.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListView>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QtWidgets/private/qwidget_p.h>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>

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

// Where a line edit draws its text: inside its frame and text margins, less
// the two pixels it keeps on each side.
inline QRect LineEditField(QLineEdit const* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QMargins margins = edit->textMargins();
    QRect field = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    return field.adjusted(margins.left() + 2, margins.top(), -margins.right() - 2, -margins.bottom());
}

// A line edit's text across: its field less the pixel right of the text
// kept for the cursor. A longer text scrolls, its start out of sight once
// the cursor is at its end. Its height is the ink's concern (FieldInk).
inline Place InLineEdit(QLineEdit const* edit)
{
    const QRect field = LineEditField(edit);
    return {QRect(field.left(), -100000, field.width() - 1, 200000), edit->font(), Qt::AlignLeft | Qt::AlignVCenter};
}

// The line is centred on the field and clipped to it: a field lower than
// the font's line still shows digits and small letters whole. "" when the
// text's ink fits, else how high it runs.
inline QString FieldInk(QLineEdit const* edit, QString const& text)
{
    const QRect field = LineEditField(edit);
    const QFontMetrics metrics(edit->font());
    const int baseline = field.top() + (field.height() - metrics.height() + 1) / 2 + metrics.ascent();
    const QRect ink = metrics.tightBoundingRect(text).translated(0, baseline);
    if (ink.top() >= field.top() && ink.bottom() <= field.bottom())
        return QString();
    return QString("ink from %1 to %2, field from %3 to %4").arg(ink.top()).arg(ink.bottom()).arg(field.top()).arg(field.bottom());
}

// Every text a spin box can show: the one shown, its extremes with prefix
// and suffix, the special value's text.
inline QStringList SpinTexts(QAbstractSpinBox const* box)
{
    // The protected conversion, reached through a member pointer.
    struct Int : QSpinBox {
        static QString Text(QSpinBox const* spin, int value) { return (spin->*(&Int::textFromValue))(value); }
    };
    struct Double : QDoubleSpinBox {
        static QString Text(QDoubleSpinBox const* spin, double value)
        {
            return (spin->*(&Double::textFromValue))(value);
        }
    };
    QStringList texts{box->text(), box->specialValueText()};
    if (auto const* spin = qobject_cast<QSpinBox const*>(box))
        for (int value : {spin->minimum(), spin->maximum()})
            texts << spin->prefix() + Int::Text(spin, value) + spin->suffix();
    else if (auto const* spin = qobject_cast<QDoubleSpinBox const*>(box))
        for (double value : {spin->minimum(), spin->maximum()})
            texts << spin->prefix() + Double::Text(spin, value) + spin->suffix();
    texts.removeAll(QString());
    texts.removeDuplicates();
    return texts;
}

// A header section's label: the section less the style's margins and sort
// arrow, where the header elides what does not fit.
inline Place InSection(QHeaderView const* header, int logical)
{
    QStyleOptionHeader option;
    option.initFrom(header);
    option.orientation = header->orientation();
    option.section = logical;
    const int position = header->sectionViewportPosition(logical);
    option.rect = header->orientation() == Qt::Horizontal
                      ? QRect(position, 0, header->sectionSize(logical), header->viewport()->height())
                      : QRect(0, position, header->viewport()->width(), header->sectionSize(logical));
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == logical)
        option.sortIndicator = header->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                                   : QStyleOptionHeader::SortUp;
    QAbstractItemModel const* model = header->model();
    QFont font = header->font();
    const QVariant sectionFont = model->headerData(logical, header->orientation(), Qt::FontRole);
    if (sectionFont.canConvert<QFont>())
        font = sectionFont.value<QFont>().resolve(font);
    QRect room = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
    // Across, the label keeps the style's margins; up and down it is cut
    // only by the section's edges.
    room.setTop(option.rect.top());
    room.setBottom(option.rect.bottom());
    if (!model->headerData(logical, header->orientation(), Qt::DecorationRole).isNull())
        room.setLeft(room.left() + header->style()->pixelMetric(QStyle::PM_SmallIconSize, &option, header) +
                     header->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header));
    return {room, font, Qt::AlignCenter};
}

// "no glyph for U+XXXX ..." for the characters of the text that no font it
// is drawn with has (the font's fallbacks included), else "".
inline QString MissingGlyphs(QFont const& font, QString const& text)
{
    const QFontMetrics metrics(font);
    QStringList missing;
    for (uint c : text.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (QChar::isSpace(c) || category == QChar::Other_Control || category == QChar::Other_Format)
            continue;
        const QString code = "U+" + QString::number(c, 16).toUpper().rightJustified(4, '0');
        if (!metrics.inFontUcs4(c) && !missing.contains(code))
            missing << code;
    }
    return missing.isEmpty() ? QString() : "no glyph for " + missing.join(' ');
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
        // A box or round beside its text, squeezed lower than the box or the
        // text's line: cut, and run into by the next row.
        QStyle::PixelMetric indicator = QStyle::PM_IndicatorHeight;
        if (qobject_cast<QRadioButton const*>(button))
            indicator = QStyle::PM_ExclusiveIndicatorHeight;
        const int high = qMax(button->style()->pixelMetric(indicator, nullptr, button), button->fontMetrics().height());
        if ((qobject_cast<QCheckBox const*>(button) || qobject_cast<QRadioButton const*>(button)) &&
            !button->text().isEmpty() && button->height() < high)
            return {QString("%1 %2 \"%3\": %4 high needed, %5 given")
                        .arg(widget->metaObject()->className(), widget->objectName(), button->text())
                        .arg(high)
                        .arg(button->height())};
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
    } else if (auto const* box = qobject_cast<QAbstractSpinBox const*>(widget)) {
        if (auto const* edit = box->findChild<QLineEdit const*>(QString(), Qt::FindDirectChildrenOnly))
            for (QString const& text : SpinTexts(box))
                shown.append({text, InLineEdit(edit)});
    } else if (auto const* edit = qobject_cast<QLineEdit const*>(widget)) {
        // A spin box's field is measured with the box, for all its values.
        if (!qobject_cast<QAbstractSpinBox const*>(edit->parentWidget()) && !edit->displayText().isEmpty())
            shown.append({edit->displayText(), InLineEdit(edit)});
    } else if (auto const* header = qobject_cast<QHeaderView const*>(widget)) {
        QAbstractItemModel const* model = header->model();
        const int extent = header->orientation() == Qt::Horizontal ? header->viewport()->width()
                                                                   : header->viewport()->height();
        int last = -1;
        for (int visual = header->count() - 1; visual >= 0 && last < 0; visual--)
            if (!header->isSectionHidden(header->logicalIndex(visual)))
                last = header->logicalIndex(visual);
        for (int logical = 0; model && logical < header->count(); logical++) {
            const int position = header->sectionViewportPosition(logical);
            // A stretched last section is meant to end at the view's edge:
            // what runs past it is cut, not scrolled to.
            const bool stretched = header->stretchLastSection() && logical == last && position >= 0;
            // Else only sections shown whole: one running past the edge is scrolled to.
            if (header->isSectionHidden(logical) || position < 0 ||
                (!stretched && position + header->sectionSize(logical) > extent))
                continue;
            const QString text = model->headerData(logical, header->orientation(), Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            Place place = InSection(header, logical);
            // The label is centred in the whole section: narrowing the room
            // by the hidden part on both sides keeps its centre.
            const int hidden = qMax(0, position + header->sectionSize(logical) - extent);
            if (header->orientation() == Qt::Horizontal)
                place.room.adjust(hidden, 0, -hidden, 0);
            else
                place.room.adjust(0, hidden, 0, -hidden);
            shown.append({text, place});
        }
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
    auto const* edit = qobject_cast<QLineEdit const*>(widget);
    if (auto const* box = qobject_cast<QAbstractSpinBox const*>(widget))
        edit = box->findChild<QLineEdit const*>(QString(), Qt::FindDirectChildrenOnly);
    QStringList cut;
    for (auto const& [text, place] : shown) {
        QString misfit = Misfit(place, text);
        const QString ink = edit ? FieldInk(edit, text) : QString();
        if (!ink.isEmpty())
            misfit += (misfit.isEmpty() ? "" : ", ") + ink;
        const QString missing = MissingGlyphs(place.font, text);
        if (!missing.isEmpty())
            misfit += (misfit.isEmpty() ? "" : ", ") + missing;
        if (!misfit.isEmpty())
            cut << QString("%1 %2 \"%3\": %4").arg(widget->metaObject()->className(), widget->objectName(), text, misfit);
    }
    return cut;
}

// The widgets of the widget's box layout that cover one another: the layout
// was given less room than its items need, and they keep their least sizes.
inline QStringList OverlappingItems(QWidget const* widget)
{
    auto const* box = qobject_cast<QBoxLayout const*>(widget->layout());
    if (!box)
        return {};
    QList<QWidget const*> items;
    for (int i = 0; i < box->count(); i++)
        if (QWidget const* item = box->itemAt(i)->widget())
            if (item->isVisible())
                items << item;
    QStringList cut;
    for (int i = 0; i + 1 < items.size(); i++) {
        const QRect overlap = items[i]->geometry() & items[i + 1]->geometry();
        if (!overlap.isEmpty())
            cut << QString("%1 %2 \"covered\": %3 x %4 of it under the next %5")
                       .arg(items[i]->metaObject()->className(), items[i]->objectName())
                       .arg(overlap.width())
                       .arg(overlap.height())
                       .arg(items[i + 1]->metaObject()->className());
    }
    return cut;
}

// The texts a widget paints itself, as a paint engine sees them: each run of
// text with the rectangle its ink covers and the clip it is drawn in, both
// in the widget's pixels.
class PaintedTexts : public QPaintDevice, QPaintEngine {
public:
    struct Run {
        QString text;
        QFont font;
        QRectF ink;
        QRectF clip; // the widget's rectangle, or less where the painter clips
    };
    QList<Run> runs;

    // Paints the widget alone, without its children, into the recording.
    explicit PaintedTexts(QWidget* widget) : QPaintEngine(QPaintEngine::AllFeatures), widget(widget)
    {
        widget->render(this, QPoint(), QRegion(), QWidget::RenderFlags());
    }
    // While the widget is being painted for the screen: the same painting
    // once more, into the recording, its painter sent here for that time.
    PaintedTexts(QWidget* widget, QPaintEvent const& event)
        : QPaintEngine(QPaintEngine::AllFeatures), widget(widget)
    {
        QWidgetPrivate* d = QWidgetPrivate::get(widget);
        if (d->sharedPainter())
            return; // drawn through another widget's painter: nothing to send here
        QPoint offset;
        QPaintDevice* screen = d->redirected(&offset);
        d->setRedirected(this, QPoint());
        QPaintEvent again(event.region());
        QCoreApplication::sendEvent(widget, &again);
        d->setRedirected(screen, offset);
    }
    ~PaintedTexts() override = default;
    PaintedTexts(PaintedTexts const&) = delete;
    PaintedTexts& operator=(PaintedTexts const&) = delete;

    QPaintEngine* paintEngine() const override { return const_cast<PaintedTexts*>(this); }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(QPaintEngineState const&) override {}
    void drawPixmap(QRectF const&, QPixmap const&, QRectF const&) override {}
    void drawImage(QRectF const&, QImage const&, QRectF const&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(QRectF const&, QPixmap const&, QPointF const&) override {}
    void drawPath(QPainterPath const&) override {}
    void drawPolygon(QPointF const*, int, PolygonDrawMode) override {}
    void drawTextItem(QPointF const& at, QTextItem const& item) override
    {
        QPainter const* painter = QPaintEngine::painter();
        const QTransform toDevice = painter->deviceTransform();
        const QRectF ink = QFontMetricsF(item.font()).tightBoundingRect(item.text()).translated(at);
        QRectF clip(0, 0, widget->width(), widget->height());
        if (painter->hasClipping())
            clip &= toDevice.mapRect(painter->clipBoundingRect());
        runs.append({item.text(), item.font(), toDevice.mapRect(ink), clip});
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return widget->width();
        case PdmHeight:
            return widget->height();
        case PdmWidthMM:
            return widget->widthMM();
        case PdmHeightMM:
            return widget->heightMM();
        case PdmDpiX:
        case PdmPhysicalDpiX:
            return widget->logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY:
            return widget->logicalDpiY();
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        }
        return 0;
    }

private:
    QWidget* widget;
};

// Each text the program's own control paints that its edge or clip cuts,
// that it shrank below a size still read before cutting its end with "…", or
// whose characters its font lacks. A text wholly outside is not shown and not
// named: the control scrolls or hides it. A pixel of the ink's edge may fall
// outside, as antialiasing draws it. A text cut in pieces, one at the end of
// a row and one at the start of the next, is cut: nobody reads it so.
inline QStringList CutPaintedTexts(PaintedTexts const& painted, QWidget const* widget)
{
    // Smaller than that, a letter is a few dots.
    const int readablePixels = 7;
    QStringList cut;
    for (PaintedTexts::Run const& run : painted.runs) {
        QString fault;
        const QRectF within = run.clip.adjusted(-1, -1, 1, 1);
        if (run.ink.intersects(run.clip) && !within.contains(run.ink))
            fault = QString("ink %1,%2 %3 x %4 beyond %5,%6 %7 x %8")
                        .arg(run.ink.x())
                        .arg(run.ink.y())
                        .arg(run.ink.width())
                        .arg(run.ink.height())
                        .arg(run.clip.x())
                        .arg(run.clip.y())
                        .arg(run.clip.width())
                        .arg(run.clip.height());
        const int pixels = QFontInfo(run.font).pixelSize();
        if (run.text.contains(QChar(0x2026)) && pixels < readablePixels)
            fault += (fault.isEmpty() ? "" : ", ") + QString("cut at %1 pixels high, less than %2").arg(pixels).arg(readablePixels);
        const QString missing = MissingGlyphs(run.font, run.text);
        if (!missing.isEmpty())
            fault += (fault.isEmpty() ? "" : ", ") + missing;
        if (!fault.isEmpty())
            cut << QString("%1 %2 \"%3\": %4").arg(widget->metaObject()->className(), widget->objectName(), run.text,
                                                  fault);
    }
    return cut;
}

inline QStringList CutPaintedTexts(QWidget* widget)
{
    return CutPaintedTexts(PaintedTexts(widget), widget);
}

// Paints itself: the program's own classes, whose names do not start with Q.
inline bool OwnPainting(QWidget const* widget)
{
    return !QByteArray(widget->metaObject()->className()).startsWith('Q');
}

// Watches every widget painted while it lives and names, once each, the
// texts cut in the language current then. What the program's own controls
// paint is recorded by painting them once more as they are painted.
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
        Name(widget, CutTexts(widget));
        Name(widget, OverlappingItems(widget));
        if (QWidget const* parent = widget->parentWidget())
            Name(parent, OverlappingItems(parent));
    }

private:
    QSet<QString> seen;
    bool recording = false;
    // The columns whose editors were measured, with the language then.
    struct Opened {
        QPointer<QAbstractItemView> view;
        int column;
        int language;
    };
    QList<Opened> opened;

    // Each delegate of the program's own opens its editor once a language,
    // on the first editable cell of its column in sight, and the editor is
    // measured as the cell places it: a combo box for each of its items.
    void CheckEditors(QAbstractItemView* view)
    {
        QAbstractItemModel* model = view->model();
        if (!model || !view->isVisible())
            return;
        const QRect visible = view->viewport()->rect();
        const QModelIndex root = view->rootIndex();
        const int language = CVXTranslate::GetLanguage();
        for (int column = 0; column < model->columnCount(root); column++) {
            QAbstractItemDelegate* delegate = view->itemDelegateForColumn(column);
            if (!delegate)
                delegate = view->itemDelegate();
            if (!delegate || QByteArray(delegate->metaObject()->className()).startsWith('Q') ||
                std::any_of(opened.begin(), opened.end(), [&](Opened const& o) {
                    return o.view == view && o.column == column && o.language == language;
                }))
                continue;
            for (int row = 0; row < model->rowCount(root); row++) {
                const QModelIndex index = model->index(row, column, root);
                if (!(index.flags() & Qt::ItemIsEditable) || view->indexWidget(index) ||
                    !view->visualRect(index).intersects(visible))
                    continue;
                view->openPersistentEditor(index);
                QWidget* editor = view->indexWidget(index);
                if (editor) {
                    opened.append({view, column, language});
                    QStringList cut;
                    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
                        combo->hidePopup();
                        for (int item = 0; item < combo->count(); item++) {
                            const QString misfit = Misfit(InCombo(combo), combo->itemText(item));
                            if (!misfit.isEmpty())
                                cut << QString("QComboBox \"%1\": %2").arg(combo->itemText(item), misfit);
                        }
                    }
                    QList<QWidget*> parts = editor->findChildren<QWidget*>();
                    parts << editor;
                    for (QWidget const* part : parts) {
                        cut << CutTexts(part);
                        // A field held at its least width runs past an editor narrower than that.
                        if (part->parentWidget() == editor && part->isVisible() &&
                            !editor->rect().contains(part->geometry()))
                            cut << QString("%1 %2 \"past the editor\": %3 wide from %4, in %5 x %6")
                                       .arg(part->metaObject()->className(), part->objectName())
                                       .arg(part->width())
                                       .arg(part->x())
                                       .arg(editor->width())
                                       .arg(editor->height());
                    }
                    Name(editor, cut);
                }
                view->closePersistentEditor(index);
                break;
            }
        }
    }

    void Name(QWidget const* widget, QStringList const& texts)
    {
        if (!widget->isVisible() || texts.isEmpty())
            return;
        // The window, and the program's own widget around the control.
        QString owner = widget->window()->metaObject()->className();
        for (QWidget const* up = widget->parentWidget(); up && up != widget->window(); up = up->parentWidget())
            if (!QByteArray(up->metaObject()->className()).startsWith('Q')) {
                owner += QString(" > ") + up->metaObject()->className();
                break;
            }
        const QString where = QString("%1, %2: ").arg(CVXTranslate::GetTitle(CVXTranslate::GetLanguage()), owner);
        for (QString const& text : texts) {
            // Once a text, whatever the room it had each time.
            const QString shown = where + text.left(text.lastIndexOf("\": ") + 1);
            if (!seen.contains(shown)) {
                seen << shown;
                cut << where + text;
            }
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType() || recording)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (OwnPainting(widget) && widget->isVisible()) {
            const QScopedValueRollback<bool> busy(recording, true);
            Name(widget, CutPaintedTexts(PaintedTexts(widget, *static_cast<QPaintEvent*>(event)), widget));
        }
        // A view paints its items on its viewport.
        if (auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget()))
            if (view->viewport() == widget) {
                widget = view;
                const QScopedValueRollback<bool> busy(recording, true);
                CheckEditors(view);
            }
        Check(widget);
        return false;
    }
};

} // namespace TextFits
