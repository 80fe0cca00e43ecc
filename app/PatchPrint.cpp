// The patch list: printed, previewed, or saved as a text file.
#include "Tavrex.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXFileDialog.h"
#include "base/widgets/VXMessageBox.h"
#include "show/Fixture.h"
#include "show/Group.h"
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTextStream>
#include <array>

// Puts the patched fixtures out as a five-column table on paper, or as lines of text in a file.
// Print and PrintPreview each set up a printer and a dialog, run it through RunFrameDialog and end
// in PrintPatch, which walks the global group's fixtures and draws a row for each. The row helpers
// take their borders from ColumnRights, so titles and fixtures line up. SavePatch walks the same
// list without a painter. The function defined here, when set, runs in place of a dialog's own
// exec.
std::function<int(QDialog&)> Tavrex::execFrameDialog;

namespace {
// The list's sizes are printer units laid out for this resolution: rows of
// 150 units hold a text of 12 points.
constexpr int printDpi = 600;

// The right edges of the five columns of a row; each column starts on the
// right edge of the one before, so neighbours share their border line.
std::array<int, 5> ColumnRights(QRect const& rect)
{
    // For a row from 0 with a width of 1000 the shares are 100, 600 and three times 100, and the
    // right edges 99, 698, 797, 896 and 995. The last edge falls short of the row's own, 999; it
    // bounds text only, as the outline in DrawRowLines closes the fifth column.
    const int w = rect.width();
    const int c1 = int(0.1 * w), c2 = int(0.6 * w), c3 = int(0.1 * w);
    const int x = rect.left();
    return {x + c1 - 1, x + c1 + c2 - 2, x + c1 + c2 + c3 - 3, x + c1 + c2 + 2 * c3 - 4, x + c1 + c2 + 3 * c3 - 5};
}

QRect Column(QRect const& rect, std::array<int, 5> const& rights, int column)
{
    const int left = column == 0 ? rect.left() : rights[column - 1];
    return QRect(QPoint(left, rect.top()), QPoint(rights[column], rect.bottom()));
}

void DrawRowLines(QPainter* painter, QRect const& rect, std::array<int, 5> const& rights)
{
    for (int i = 0; i < 4; i++)
        painter->drawLine(rights[i], rect.top(), rights[i], rect.bottom());
    painter->drawRect(rect);
}
}

int Tavrex::RunFrameDialog(QDialog& dialog)
{
    LockOnTopWnds();
    // The result is the dialog's code, or what the hook returns in its place. No return may come
    // between the lock above and the restore below.
    const int result = execFrameDialog ? execFrameDialog(dialog) : dialog.exec();
    RestoreOnTopWnds();
    return result;
}

QString Tavrex::StrippedName(QString const& fullFileName)
{
    return QFileInfo(fullFileName).fileName();
}

void Tavrex::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(CVXTranslate::GetVXWord(266));
    if (RunFrameDialog(dialog) == QDialog::Accepted)
        PrintPatch(&printer);
}

void Tavrex::PrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    // The preview may ask for its pages more than once, so PrintPatch draws the whole list on each
    // call. The names are matched at run time: PrintPatch has to stay a slot with this signature.
    connect(&preview, SIGNAL(paintRequested(QPrinter*)), this, SLOT(PrintPatch(QPrinter*)));
    RunFrameDialog(preview);
}

void Tavrex::PrintPatch(QPrinter* printer)
{
    // Set before the painter begins, since a printer takes a new resolution only until then, and
    // before the page is measured with it.
    printer->setResolution(printDpi);
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const int width = page.width(), height = page.height();
    QPainter painter;
    if (!painter.begin(printer))
        return;
    painter.setPen(Qt::black);
    // In points, so the printer's resolution sizes it.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    painter.setFont(font);

    const QRect titleBox(QPoint(50, 50), QPoint(width - 51, 349));
    painter.drawText(titleBox, Qt::AlignTop | Qt::AlignHCenter,
        strCurFile.isEmpty() ? tr("PATCH") : tr("PATCH (%1)").arg(StrippedName(strCurFile)));
    // This title row runs from 350 to 500, and the first fixture's from 500 to 650.
    QRect row(QPoint(50, 350), QPoint(width - 51, 500));
    DrawPatchTitle(&painter, row);
    for (CFixture* fixture : show.globalGroup->fixtures) {
        row.translate(0, 150);
        // A row that would pass the bottom goes to a new page under a repeated title: the title
        // takes 50 to 199, this fixture 200 to 349. It is still drawn after the block, so no
        // fixture is lost at a page break.
        if (row.bottom() > height) {
            printer->newPage();
            row.setTop(50);
            row.setBottom(199);
            DrawPatchTitle(&painter, row);
            row.setTop(200);
            row.setBottom(349);
        }
        DrawPatchLine(&painter, row, fixture);
    }
    painter.end();
}

void Tavrex::DrawPatchTitle(QPainter* painter, QRect const& rect)
{
    const auto rights = ColumnRights(rect);
    const QString texts[5] = {tr("#"), tr("Name"), tr("Address"), tr("Nb chan."), tr("Universe")};
    for (int i = 0; i < 5; i++)
        painter->drawText(Column(rect, rights, i), Qt::AlignCenter, texts[i]);
    DrawRowLines(painter, rect, rights);
}

void Tavrex::DrawPatchLine(QPainter* painter, QRect const& rect, CFixture* fixture)
{
    const auto rights = ColumnRights(rect);
    painter->drawText(Column(rect, rights, 0), Qt::AlignCenter, tr("%1").arg(fixture->id));
    // Aligned left, so the text starts 40 units inside the border instead of on it.
    painter->drawText(QRect(QPoint(rights[0] + 40, rect.top()), QPoint(rights[1], rect.bottom())),
        Qt::AlignLeft | Qt::AlignVCenter, fixture->name);
    // Addresses and universes are kept from 0 and shown from 1: a stored 0 prints as 1.
    painter->drawText(Column(rect, rights, 2), Qt::AlignCenter, tr("%1").arg(fixture->address + 1));
    painter->drawText(Column(rect, rights, 3), Qt::AlignCenter, tr("%1").arg(fixture->GetNbChannels()));
    painter->drawText(Column(rect, rights, 4), Qt::AlignCenter, tr("%1").arg(fixture->universe + 1));
    DrawRowLines(painter, rect, rights);
}

void Tavrex::SavePatch()
{
    // Only the last suffix is dropped: "club.v2.show" offers "Projects/club.v2Patch.txt", and an
    // untitled show "Projects/Patch.txt".
    const QString file = VXGetSaveFileName(this, tr("Save Patch"),
        tr("Projects/%1Patch.txt").arg(QFileInfo(strCurFile).completeBaseName()), tr("Text files (*.txt)"), "txt");
    if (file.isEmpty())
        return;
    // Written aside and put in place whole, so a failed write leaves an
    // existing list as it was.
    QSaveFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        QTextStream stream(&out);
        stream << (strCurFile.isEmpty() ? QString("PATCH\n\n\n") : tr("PATCH (%1)\n\n\n").arg(StrippedName(strCurFile)));
        stream << tr("Id - Name : Start address / Nb channels / DMX Universe :\n");
        stream << tr("------------------------------------------------------\n\n");
        for (CFixture* fixture : show.globalGroup->fixtures)
            // One pass, so a "%" in the name stays as it is.
            stream << tr("#%1 - %2 : %3 / %4 / %5\n")
                          .arg(QString::number(fixture->id), fixture->name, QString::number(fixture->address + 1),
                              QString::number(fixture->GetNbChannels()), QString::number(fixture->universe + 1));
        // The stream buffers its text, which must reach the file before the status is read and the
        // file committed.
        stream.flush();
        if (stream.status() == QTextStream::Ok && out.commit())
            return;
    }
    // Reached when opening, writing or committing fails.
    Warning(CVXTranslate::GetVXWord(69),
        QString("The patch list could not be saved to '%1':\n%2").arg(QDir::toNativeSeparators(file), out.errorString()));
}
