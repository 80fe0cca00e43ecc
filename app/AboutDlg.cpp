// The About box with its two file tools, the shortcut list and the model
// names of this edition.
#include "AboutDlg.h"
#include "GetNiDlg.h"
#include "Tavrex.h"
#include "VXSplashScreen.h"
#include "base/Product.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXFileDialog.h"
#include "devices/VXDevice.h"
#include "files/VXFile.h"
#include "base/VXFonts.h"
#include <QApplication>
#include <QCommandLinkButton>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const char* const kWebSite = "https://tavrex.example.org";
const char* const kCopyright = "Copyright \u00a9 2024 the Tavrex developers. All rights reserved.";

QFrame* Line(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

// Both dialogs use this button. It acts on pressed(), so the dialog closes as the mouse button
// goes down, without waiting for its release. The dialog is the button's parent and deletes it.
QPushButton* CloseButton(QDialog* dialog)
{
    auto* button = new QPushButton(CVXTranslate::GetVXWord(9), dialog);
    QObject::connect(button, SIGNAL(pressed()), dialog, SLOT(accept()));
    return button;
}
}

// Builds the text in one pass over the list; an empty list gives word 184 in place of the lines.
// Null entries and devices neither connected nor in boot code get no line but still use up their
// number: with a null first and a connected device second, the only line is the one for device #2.
QString AboutDevicesText(QList<CVXDevice*> const& devices)
{
    QString text = QObject::tr("\n\n");
    if (devices.isEmpty())
        text += CVXTranslate::GetVXWord(184);
    for (int i = 0; i < devices.size(); i++) {
        CVXDevice* device = devices[i];
        if (!device)
            continue;
        // The transport alone picks the subclass for the cast, with no check at run time, so it
        // must match the real type; whatever is not DeviceUsb is taken as a CWifiDevice. A USB
        // device counts as connected while failureCount is 0 or more, a Wi-Fi device while
        // interfaceOpen is set.
        const bool connected = device->transport == DeviceUsb ? static_cast<CUsbDevice*>(device)->failureCount >= 0
                                                              : static_cast<CWifiDevice*>(device)->interfaceOpen;
        if (connected) {
            QString name = device->displayName;
            SetProductRef(name);
            text += QObject::tr("- Device #%1 : %2\n").arg(QString::number(i + 1), name);
        } else if (device->inBootCode) {
            text += QObject::tr("- Device #%1 : %2\n").arg(QString::number(i + 1), CVXTranslate::GetVXWord(276));
        }
    }
    return text + QObject::tr("\n\n");
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setWindowTitle(tr("%1 %2").arg(CVXTranslate::GetVXWord(11), kProductName));
    TakeMainPalette(this);

    auto* logo = new QLabel(this);
    logo->setObjectName("logo");
    logo->setPixmap(QPixmap(":/Tavrex/Images/OEM/LogoVornhagel.png"));
    auto* heading = new QLabel(tr("<b>%1</b><br>").arg(kProductName) + GetSoftwareVersion(), this);
    heading->setObjectName("heading");
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    auto* web = new QCommandLinkButton(kWebSite, this);
    web->setFlat(true);
    connect(web, SIGNAL(pressed()), this, SLOT(OnWebSite()));
    Tavrex* main = Tavrex::Instance();
    // The text is taken once here, and nothing in this class refreshes it while the box is open.
    // With no main window an empty list stands in, which yields word 184.
    auto* devices = new QLabel(AboutDevicesText(main ? main->deviceManager.devices : QList<CVXDevice*>()), this);
    devices->setObjectName("devices");
    devices->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    copyrightLabel = new QLabel(QString::fromUtf8(kCopyright), this);
    copyrightLabel->setFont(VXArial(8));

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(logo);
    top->addWidget(heading);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addWidget(copyrightLabel);
    bottom->addSpacing(20);
    bottom->addStretch();
    bottom->addWidget(CloseButton(this));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addLayout(top);
    layout->addWidget(web);
    layout->addWidget(Line(this));
    layout->addWidget(devices);
    layout->addWidget(Line(this));
    layout->addLayout(bottom);
}

void CAboutDlg::OnWebSite()
{
    QDesktopServices::openUrl(QUrl(kWebSite));
}

void CAboutDlg::OnCopyRight()
{
    copyrightLabel->setVisible(!copyrightLabel->isVisible());
}

CShortCutsDlg::CShortCutsDlg(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setWindowTitle(CVXTranslate::GetVXWord(356));
    TakeMainPalette(this);
    setFixedSize(700, 400);

    shortcutTable = new QTableWidget(this);
    shortcutTable->setColumnCount(2);
    shortcutTable->verticalHeader()->hide();
    shortcutTable->verticalHeader()->setDefaultSectionSize(20);
    shortcutTable->verticalHeader()->setMinimumSectionSize(20);
    QHeaderView* header = shortcutTable->horizontalHeader();
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    header->setDefaultSectionSize(100);
    header->setMinimumSectionSize(20);
    shortcutTable->setHorizontalHeaderLabels({CVXTranslate::GetVXWord(312), CVXTranslate::GetVXWord(357)});
    // Must equal the number of entries in rows: setItem ignores a cell whose row lies outside the
    // table, so a fourteenth entry would not appear until this is 14.
    shortcutTable->setRowCount(13);

    // The keys are fixed text, not read from the actions, so a shortcut changed in
    // Tavrex::CreateActions has to be changed here too. Words 5, 6, 7, 265 and 9 are the ones
    // Tavrex::UpdateLanguage gives the same commands. {nullptr, 253, -1, true} becomes a title row
    // with word 253 on the left and an empty right cell.
    static const struct {
        const char* key; // null: the key column is text keyLine
        int keyLine;
        int actionLine; // -1: empty
        bool title;
    } rows[] = {
        {nullptr, 253, -1, true}, {"CTRL + N", 0, 5, false}, {"CTRL + O", 0, 6, false},
        {"CTRL + S", 0, 7, false}, {"CTRL + P", 0, 265, false}, {"CTRL + W", 0, 9, false},
        {"F1-F12", 0, 358, false}, {nullptr, 28, -1, true}, {"CTRL + M", 0, 40, false},
        {"CTRL + X", 0, 52, false}, {"CTRL + C", 0, 53, false}, {"CTRL + V", 0, 54, false},
        {"Delete", 0, 44, false},
    };
    int row = 0;
    for (auto const& r : rows)
        AddShortCut(row, r.key ? QString(r.key) : CVXTranslate::GetVXWord(r.keyLine),
            r.actionLine < 0 ? QString() : CVXTranslate::GetVXWord(r.actionLine), r.title);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(CloseButton(this));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(shortcutTable);
    layout->addLayout(buttons);
}

// Fills both cells of one row and then advances the caller's counter, so successive calls fill
// successive rows. The table needs its row and column counts set first, and takes ownership of the
// items.
void CShortCutsDlg::AddShortCut(int& row, QString const& key, QString const& action, bool title)
{
    static const QBrush brTitle(QColor(210, 218, 238));
    int column = 0;
    for (QString const& text : {key, action}) {
        auto* item = new QTableWidgetItem(text);
        // Enabled alone leaves out the selectable and editable flags, which makes the list
        // read-only.
        item->setFlags(Qt::ItemIsEnabled);
        if (title)
            item->setBackground(brTitle);
        shortcutTable->setItem(row, column++, item);
    }
    row++;
}

void Tavrex::About()
{
    // Control (Command on macOS) and Shift reach the two file tools.
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    // The modifiers were read before the file dialog opens, so letting go of the keys in it
    // changes nothing. Control is tested first below: Control with Shift compresses, Shift alone
    // uncompresses. Cancelling ends the command without showing the About box.
    if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier)) {
        const QString file = VXGetOpenFileName(this, tr("Open project"), tr("Projects"), tr("Projects (*.kv2 *.kv3)"));
        if (file.isEmpty())
            return;
        if (modifiers & Qt::ControlModifier)
            CVXFile::Compress(file);
        else
            CVXFile::Uncompress(file);
        return;
    }
    CAboutDlg dialog(this);
    RunFrameDialog(dialog);
}

void Tavrex::OnShortCuts()
{
    CShortCutsDlg dialog(this);
    RunFrameDialog(dialog);
}
