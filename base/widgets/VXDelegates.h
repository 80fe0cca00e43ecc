#pragma once
#include <QItemDelegate>
#include <QTime>

// A table cell holding a time as "mm'm' ss's' zzz", edited with a CVXTimeEdit.
class CTimeBoxDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit CTimeBoxDelegate(QObject* parent);

    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    void setEditorData(QWidget* editor, QModelIndex const& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const override;
    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                              QModelIndex const& index) const override;

signals:
    // Every change in an open editor, as it happens.
    void timeChanged(QTime const& time);

public slots:
    void OnTimeChanged(QTime const& time);
};

// A table cell edited with a combo box whose list opens at once; choosing an
// item commits it and closes the editor.
class CComboBoxDelegate : public QItemDelegate {
    Q_OBJECT
public:
    explicit CComboBoxDelegate(QObject* parent);

    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    void setEditorData(QWidget* editor, QModelIndex const& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const override;
    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                              QModelIndex const& index) const override;

signals:
    // The chosen item, before the cell holds it.
    void comboChanged(int index);

public slots:
    void OnComboChanged(int index);

private:
    // Set while committing, so the model's refresh does not reload the closing editor.
    bool m_bCommitting = false;
};

// The fade kinds "Static" and "Dynamic".
class CComboFadeDelegate : public CComboBoxDelegate {
    Q_OBJECT
public:
    explicit CComboFadeDelegate(QObject* parent);

    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
};
