#include "VXFileDialog.h"
#include "VXMessageBox.h"
#include "base/VXTranslate.h"
#include <QFileDialog>
#include <QAbstractItemView>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

namespace {
// Each window's open chooser is made once, as its child, and kept hidden:
// taking a chooser down waits for its folder reader's thread, tens of
// milliseconds in which nothing else runs, right as the user's choice is to
// be opened. A dialog's Open leaves the window's chooser alone, and each
// goes with its window.
QFileDialog* KeptChooser(QWidget* caller)
{
    static const QString name = QStringLiteral("keptOpenChooser");
    static QPointer<QFileDialog> parentless;
    QWidget* parent = caller ? caller->window() : nullptr;
    if (parent) {
        if (auto* kept = parent->findChild<QFileDialog*>(name, Qt::FindDirectChildrenOnly))
            return kept;
    } else if (parentless) {
        return parentless;
    }
    auto* chooser = new QFileDialog(parent);
    chooser->setObjectName(name);
    chooser->setFileMode(QFileDialog::ExistingFile);
    if (!parent)
        parentless = chooser;
    return chooser;
}

QString OpenReal(QWidget* parent, QString const& caption, QString const& dir, QString const& filter)
{
    QFileDialog* kept = KeptChooser(parent);
    kept->setWindowTitle(caption);
    // No folder named: the one it was last in, as a new chooser would take.
    if (!dir.isEmpty())
        kept->setDirectory(dir);
    kept->setNameFilter(filter);
    // Nothing of the last choice: its selection and typed name go.
    for (auto* view : kept->findChildren<QAbstractItemView*>())
        if (view->selectionModel())
            view->selectionModel()->clear();
    if (auto* name = kept->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->clear();
    return kept->exec() == QDialog::Accepted ? kept->selectedFiles().value(0) : QString();
}

QString ChooseReal(bool save, QWidget* parent, QString const& caption, QString const& dir, QString const& filter)
{
    return save ? QFileDialog::getSaveFileName(parent, caption, dir, filter) : OpenReal(parent, caption, dir, filter);
}

// The save chooser that adds the suffix itself, so that its own question
// about replacing a file asks about the file that will be written.
QString SaveWithSuffix(QWidget* parent, QString const& caption, QString const& dir, QString const& filter,
                       QString const& suffix)
{
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

VXFileDialogFn& ChooseFn()
{
    static VXFileDialogFn choose;
    return choose;
}

QString Choose(bool save, QWidget* parent, QString const& caption, QString const& dir, QString const& filter,
               QString const& suffix = QString())
{
    LockOnTopWnds();
    const QString file = ChooseFn() ? ChooseFn()(save, parent, caption, dir, filter)
                         : suffix.isEmpty() ? ChooseReal(save, parent, caption, dir, filter)
                                            : SaveWithSuffix(parent, caption, dir, filter, suffix);
    RestoreOnTopWnds();
    return file;
}
}

void SetVXFileDialog(VXFileDialogFn choose)
{
    ChooseFn() = std::move(choose);
}

QString VXGetOpenFileName(QWidget* parent, QString const& caption, QString const& dir, QString const& filter)
{
    return Choose(false, parent, caption, dir, filter);
}

QString VXGetSaveFileName(QWidget* parent, QString const& caption, QString const& dir, QString const& filter)
{
    return Choose(true, parent, caption, dir, filter);
}

QString VXGetSaveFileName(QWidget* parent, QString const& caption, QString const& dir, QString const& filter,
                          QString const& suffix)
{
    const QString file = Choose(true, parent, caption, dir, filter, suffix);
    const QString ending = QLatin1Char('.') + suffix;
    if (file.isEmpty() || file.endsWith(ending, Qt::CaseInsensitive))
        return file;
    // A name with a dot of its own ("Par 7.5") still gets the suffix; the
    // chooser did not ask about that file, so it is asked here.
    const QString completed = file + ending;
    if (QFileInfo::exists(completed)
        && VXQuestion(parent, caption, CVXTranslate::GetVXWord(174)) != QMessageBox::Yes)
        return QString();
    return completed;
}
