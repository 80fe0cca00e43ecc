#include "../show/PatchHelpers.h"
#include "../singleapp/PeerProcess.h"
#include "TestRegistry.h"
#include "WindowHelpers.h"
#include "Common/SingleApp/singleapplication.h"
#include "app/AboutDlg.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXFileDialog.h"
#include "base/widgets/VXMessageBox.h"
#include <QAction>
#include <QLabel>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTableWidget>

namespace {
// A window on a saved show "Stage.kv3"; choosers, boxes, frame dialogs and
// the manual viewer answer from the test and record what they got.
struct FrameFixture : WindowFixture, DialogRecorder {
    Tavrex* window = nullptr;
    QStringList opened; // manuals
    std::function<int(QDialog&)> onDialog = [](QDialog&) { return int(QDialog::Rejected); };

    FrameFixture()
    {
        SaveShow("Stage.kv3");
        Tavrex::execFrameDialog = [this](QDialog& dialog) { return onDialog(dialog); };
        Tavrex::openManual = [this](QString const& path) { opened << path; };
        window = new Tavrex(Path("Stage.kv3"));
    }
    ~FrameFixture()
    {
        delete window;
        Tavrex::execFrameDialog = {};
        Tavrex::openManual = {};
        CVXTranslate::SetLanguage(0);
    }
    // Fixture id 3 "Spot" with 16 channels at 0-based address 9 of universe 1.
    void PatchSpot() { Patch(window->show, MakeProfile(QVector<int>(16, vxChannelDimmer).toList()), 9, 1, 3)->name = "Spot"; }
    QString Text(QString const& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

int PdfPages(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    // The binary parts hold zero bytes, which the QByteArray overload stops at.
    return QString::fromLatin1(bytes.constData(), bytes.size()).count(QRegularExpression("/Type\\s*/Page(?!s)"));
}

// A printer that keeps, per text drawn on it, the outline of its glyphs in
// device units; it prints nothing. A4 at the resolution asked for.
class GlyphPrinter : public QPrinter {
    struct Engine : QPaintEngine, QPrintEngine {
        QHash<QString, QRectF> texts;
        QTransform transform;
        QString drawing; // the text whose glyphs come as paths
        int dpi = 1200;

        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }
        void updateState(QPaintEngineState const& state) override
        {
            if (state.state() & DirtyTransform)
                transform = state.transform();
        }
        void drawPixmap(QRectF const&, QPixmap const&, QRectF const&) override {}
        void drawPolygon(QPointF const*, int, PolygonDrawMode) override {} // the row lines
        void drawTextItem(QPointF const& p, QTextItem const& item) override
        {
            drawing = item.text();
            QPaintEngine::drawTextItem(p, item); // the glyphs as paths
            drawing.clear();
        }
        void drawPath(QPainterPath const& path) override
        {
            if (!drawing.isEmpty())
                texts[drawing] |= transform.map(path).boundingRect();
        }

        void setProperty(PrintEnginePropertyKey key, QVariant const& value) override
        {
            if (key == PPK_Resolution)
                dpi = value.toInt();
        }
        QVariant property(PrintEnginePropertyKey key) const override
        {
            if (key == PPK_Resolution)
                return dpi;
            if (key == PPK_QPageLayout)
                return QVariant::fromValue(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
            return {};
        }
        bool newPage() override { return true; }
        bool abort() override { return false; }
        int metric(QPaintDevice::PaintDeviceMetric m) const override
        {
            switch (m) {
            case QPaintDevice::PdmWidth:
                return qRound(210 / 25.4 * dpi);
            case QPaintDevice::PdmHeight:
                return qRound(297 / 25.4 * dpi);
            case QPaintDevice::PdmDpiX:
            case QPaintDevice::PdmDpiY:
            case QPaintDevice::PdmPhysicalDpiX:
            case QPaintDevice::PdmPhysicalDpiY:
                return dpi;
            case QPaintDevice::PdmDepth:
                return 32;
            default:
                return 1;
            }
        }
        QPrinter::PrinterState printerState() const override { return QPrinter::Idle; }
    };
    Engine engine;

public:
    GlyphPrinter() { setEngines(&engine, &engine); }
    QRectF Text(QString const& text) const { return engine.texts.value(text); }
};

QString PatchHeader()
{
    return "PATCH (Stage.kv3)\n\n\nId - Name : Start address / Nb channels / DMX Universe :\n"
           "------------------------------------------------------\n\n";
}
}

class TestFrameCommands : public QObject {
    Q_OBJECT
private slots:
    // The text list: the proposed name beside the show's, the header, one
    // line per fixture with 1-based address and universe.
    void savePatch()
    {
        FrameFixture f;
        f.answers << f.Path("empty.txt");
        f.window->SavePatch();
        QCOMPARE(f.choosers, QStringList{"save Save Patch Projects/StagePatch.txt Text files (*.txt)"});
        QCOMPARE(f.Text("empty.txt"), PatchHeader());

        f.PatchSpot();
        f.answers << f.Path("spot.txt");
        f.window->SavePatch();
        QCOMPARE(f.Text("spot.txt"), PatchHeader() + "#3 - Spot : 10 / 16 / 2\n");
        // Cancelled: nothing written, nothing said.
        f.window->SavePatch();
        QVERIFY(f.boxes.isEmpty());
    }

    // A file that cannot be written is named in a warning; what stood there stays.
    void savePatchUnwritable()
    {
        FrameFixture f;
        QVERIFY(QDir(f.dir.path()).mkdir("taken.txt"));
        for (QString const& target : {f.Path("missing/list.txt"), f.Path("taken.txt")}) {
            f.answers << target;
            f.window->SavePatch();
            QCOMPARE(f.boxes.size(), 1);
            QVERIFY2(f.boxes.takeFirst().contains(QDir::toNativeSeparators(target)), qPrintable(target));
        }
        QVERIFY(QFileInfo(f.Path("taken.txt")).isDir());
        QVERIFY(!QFileInfo::exists(f.Path("missing")));
    }

    // One page for an empty patch; a long one goes on as many pages as the
    // page height holds rows (the first page below the title, the others
    // below a header row at the top).
    void printPatchPages()
    {
        FrameFixture f;
        const auto print = [&f](QString const& name) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(f.Path(name));
            f.window->PrintPatch(&printer);
            return printer.pageLayout().paintRectPixels(printer.resolution()).height();
        };
        const int height = print("empty.pdf");
        QCOMPARE(PdfPages(f.Path("empty.pdf")), 1);
        const int firstPage = (height - 650) / 150 + 1;
        const int otherPages = (height - 349) / 150 + 1;
        QVERIFY(firstPage > 1);
        for (int i = 0; i < firstPage + otherPages + 1; i++)
            Patch(f.window->show, MakeProfile({vxChannelDimmer}), i, 0, i + 1);
        print("long.pdf");
        QCOMPARE(PdfPages(f.Path("long.pdf")), 3);
    }

    // The text is 12 points at the printer's resolution, whatever resolution
    // the printer came with, and stays inside its 150-unit rows.
    void printPatchTextSize()
    {
        FrameFixture f;
        f.PatchSpot();
        for (int dpi : {300, 1200}) {
            GlyphPrinter printer;
            printer.setResolution(dpi);
            f.window->PrintPatch(&printer);
            const double em = 12.0 * printer.resolution() / 72;
            // Capitals without descenders: the cap height, about 0.7 em.
            for (QString const text : {"Name", "PATCH (Stage.kv3)", "Spot"}) {
                const QRectF glyphs = printer.Text(text);
                const QString what = QString("%1 at %2 dpi: %3 units").arg(text).arg(dpi).arg(glyphs.height());
                QVERIFY2(glyphs.height() > 0.6 * em && glyphs.height() < 1.0 * em, qPrintable(what));
                QVERIFY2(glyphs.height() < 150, qPrintable(what));
            }
        }
    }

    // Print runs the print dialog under its title and prints to what it
    // chose (here a PDF file); the preview paints the patch.
    void printAndPreview()
    {
        FrameFixture f;
        f.PatchSpot();
        QString title;
        f.onDialog = [&](QDialog& dialog) {
            title = dialog.windowTitle();
            QPrinter* printer = qobject_cast<QPrintDialog*>(&dialog)->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(f.Path("printed.pdf"));
            return int(QDialog::Accepted);
        };
        f.window->Print();
        QCOMPARE(title, QString("Print the patch"));
        QCOMPARE(PdfPages(f.Path("printed.pdf")), 1);

        f.onDialog = [&](QDialog&) { return int(QDialog::Rejected); };
        f.window->Print();
        QVERIFY(!QFileInfo::exists(f.Path("cancelled.pdf")));

        int pages = -1;
        f.onDialog = [&](QDialog& dialog) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(&dialog);
            auto* widget = preview ? preview->findChild<QPrintPreviewWidget*>() : nullptr;
            if (widget) {
                widget->updatePreview();
                pages = widget->pageCount();
            }
            return int(QDialog::Rejected);
        };
        f.window->PrintPreview();
        QCOMPARE(pages, 1);
    }

    void productRef_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("renamed");
        QTest::newRow("first row") << "Rondel DMX #2" << "Marlo DMX 1024 #2";
        QTest::newRow("trigger model") << "VXSA TRIG" << "Quorra Desk 128";
        QTest::newRow("twice") << "SKEIN16 + SKEIN16" << "Quorra Desk Artnet/DMX + Quorra Desk Artnet/DMX";
        QTest::newRow("lower case") << "vxsa 512" << "vxsa 512";
        QTest::newRow("two rows") << "VX 128 / VXSA WIFI" << "Quorra Desk 128 / Quorra Solo WIFI";
        QTest::newRow("nothing known") << "Other 1" << "Other 1";
    }
    void productRef()
    {
        QFETCH(QString, text);
        QFETCH(QString, renamed);
        SetProductRef(text);
        QCOMPARE(text, renamed);
    }

    // Connected interfaces by their edition's names, a lost one in its boot
    // loader as not responding, the rest left out; numbers are list positions.
    void aboutDevices()
    {
        QCOMPARE(AboutDevicesText({}), QString("\n\nNO CONNECTED DEVICE\n\n"));
        CUsbDevice usb(0, nullptr, 0x9320), lostBoot(1, nullptr, 0x9320), lost(2, nullptr, 0x9320);
        CWifiDevice wifi("127.0.0.9"), closed("127.0.0.10");
        usb.displayName = "Rondel DMX #1";
        lostBoot.failureCount = -1;
        lostBoot.inBootCode = true;
        lost.failureCount = -1;
        wifi.interfaceOpen = true;
        wifi.displayName = "VXSA WIFI";
        QCOMPARE(AboutDevicesText({&usb, &lostBoot, &lost, nullptr, &wifi, &closed}),
            QString("\n\n- Device #1 : Marlo DMX 1024 #1\n- Device #2 : Not responding\n- Device #5 : Quorra Solo WIFI\n\n\n"));
    }

    // About shows the box; Control (with or without Shift) writes a
    // compressed copy of a chosen show, Shift alone an expanded one.
    void aboutByModifiers()
    {
        FrameFixture f;
        QStringList dialogs;
        QSize logoSize;
        f.onDialog = [&](QDialog& dialog) {
            auto* devices = dialog.findChild<QLabel*>("devices");
            auto* logo = dialog.findChild<QLabel*>("logo");
            dialogs << dialog.windowTitle() + "|" + (devices ? devices->text() : QString());
            logoSize = logo ? logo->pixmap(Qt::ReturnByValue).size() : QSize();
            return int(QDialog::Accepted);
        };
        // Key clicks of earlier tests may have left a modifier down.
        QTest::keyRelease(f.window, Qt::Key_Control, Qt::NoModifier);
        f.window->About();
        QCOMPARE(dialogs, QStringList{"About Marlo DMX 1024|\n\nNO CONNECTED DEVICE\n\n"});
        QCOMPARE(logoSize, QSize(141, 49));

        const auto withKeys = [&f](Qt::KeyboardModifiers modifiers) {
            QTest::keyPress(f.window, Qt::Key_Control, modifiers);
            f.answers << f.Path("Stage.kv3");
            f.window->About();
            QTest::keyRelease(f.window, Qt::Key_Control, Qt::NoModifier);
        };
        withKeys(Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(QFileInfo::exists(f.Path("Stage_cp.kv3")));
        QVERIFY(!QFileInfo::exists(f.Path("Stage_ucp.kv3")));
        QCOMPARE(f.choosers.last(), QString("open Open project Projects Projects (*.kv2 *.kv3)"));
        withKeys(Qt::ShiftModifier);
        QVERIFY(QFileInfo::exists(f.Path("Stage_ucp.kv3")));
        QCOMPARE(dialogs.size(), 1);
    }

    void shortcuts()
    {
        FrameFixture f;
        QStringList rows;
        f.onDialog = [&](QDialog& dialog) {
            QTableWidget* table = static_cast<CShortCutsDlg&>(dialog).shortcutTable;
            for (int row = 0; row < table->rowCount(); row++) {
                QTableWidgetItem* key = table->item(row, 0);
                QTableWidgetItem* action = table->item(row, 1);
                const bool title = key->background().color() == QColor(210, 218, 238)
                    && action->background().color() == QColor(210, 218, 238);
                const bool readOnly = key->flags() == Qt::ItemIsEnabled && action->flags() == Qt::ItemIsEnabled;
                rows << QString("%1|%2%3%4").arg(key->text(), action->text(), title ? "|title" : "",
                            readOnly ? "" : "|editable");
            }
            return int(QDialog::Accepted);
        };
        f.window->OnShortCuts();
        QCOMPARE(rows, QStringList({"General||title", "CTRL + N|New", "CTRL + O|Open", "CTRL + S|Save",
                           "CTRL + P|Print...", "CTRL + W|Close", "F1-F12|Select a group of fixtures", "Steps||title",
                           "CTRL + M|Add a new step", "CTRL + X|Cut", "CTRL + C|Copy", "CTRL + V|Paste",
                           "Delete|Remove the current step(s)"}));
    }

    // The manual of the current language, else the English one, else a
    // notice; the language is the same afterwards.
    // Each menu command reaches its own slot: the dialog it runs, the chooser
    // it asks, or the manual it opens (the last one is missing on disk).
    void menuCommands()
    {
        FrameFixture f;
        QStringList dialogs;
        f.onDialog = [&](QDialog& dialog) {
            dialogs << dialog.metaObject()->className();
            return int(QDialog::Rejected);
        };
        Tavrex& w = *f.window;
        const struct {
            QAction* action;
            char const* dialog;
            char const* chooser;
        } commands[] = {
            {w.pPrintAct, "QPrintDialog", nullptr},
            {w.pPrintPreviewAct, "QPrintPreviewDialog", nullptr},
            {w.pAboutAct, "CAboutDlg", nullptr},
            {w.pShortCutsAct, "CShortCutsDlg", nullptr},
            {w.pSavePatchAct, nullptr, "save Save Patch Projects/StagePatch.txt Text files (*.txt)"},
        };
        for (auto const& command : commands) {
            dialogs.clear();
            f.choosers.clear();
            command.action->trigger();
            const QString name = command.action->text();
            QVERIFY2(dialogs == (command.dialog ? QStringList{command.dialog} : QStringList()), qPrintable(name));
            QVERIFY2(f.choosers == (command.chooser ? QStringList{command.chooser} : QStringList()), qPrintable(name));
        }
        QVERIFY(f.boxes.isEmpty());

        QStringList expected;
        for (int i = 0; i < Tavrex::NbManuals - 1; i++) {
            const QString file = "Manuals/En/" + w.GetManual(i);
            QVERIFY(QDir(f.dir.path()).mkpath("Manuals/En"));
            QVERIFY(QFile(f.Path(file)).open(QIODevice::WriteOnly));
            expected << file;
        }
        dialogs.clear();
        f.choosers.clear();
        for (QAction* act : w.pManualActs)
            act->trigger();
        QCOMPARE(f.opened, expected);
        QCOMPARE(f.boxes, QStringList{"Info: There is no manual..."});
        QVERIFY(dialogs.isEmpty() && f.choosers.isEmpty());
    }

    void manuals_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("opened");
        const QString en = "Manuals/En/How to use scenes.pdf";
        QTest::newRow("English") << 0 << QStringList{en} << en;
        QTest::newRow("English missing") << 0 << QStringList() << QString();
        QTest::newRow("Korean") << 11 << QStringList{"Manuals/Kr/How to use scenes kr.pdf", en}
                                << "Manuals/Kr/How to use scenes kr.pdf";
        QTest::newRow("Korean, English only") << 11 << QStringList{en} << en;
        QTest::newRow("Traditional Chinese") << 10 << QStringList{"Manuals/Cn/How to use scenes cn.pdf"}
                                             << "Manuals/Cn/How to use scenes cn.pdf";
        QTest::newRow("Traditional Chinese, English only") << 10 << QStringList{en} << en;
        QTest::newRow("Traditional Chinese, none") << 10 << QStringList() << QString();
        QTest::newRow("unknown language") << 20 << QStringList{en} << en;
    }
    void manuals()
    {
        QFETCH(int, language);
        QFETCH(QStringList, files);
        QFETCH(QString, opened);
        FrameFixture f;
        for (QString const& file : files) {
            QVERIFY(QDir(f.dir.path()).mkpath(QFileInfo(file).path()));
            QFile(f.Path(file)).open(QIODevice::WriteOnly);
        }
        CVXTranslate::SetLanguage(language);
        f.window->OnManual5();
        QCOMPARE(CVXTranslate::GetLanguage(), language);
        QCOMPARE(f.opened, opened.isEmpty() ? QStringList() : QStringList{opened});
        QCOMPARE(f.boxes, opened.isEmpty() ? QStringList{"Info: There is no manual..."} : QStringList());
    }

    // Titles by number (any number outside 1..9 is the first), in the
    // language's own table, English with a suffix for the Asian ones.
    void manualNames()
    {
        FrameFixture f;
        QCOMPARE(f.window->GetManual(9), QString("Troubleshooting.pdf"));
        QCOMPARE(f.window->GetManual(12), QString("How to install software and drivers.pdf"));
        CVXTranslate::SetLanguage(2);
        QCOMPARE(f.window->GetManual(4), CVXTranslate::GetVXWord(478) + ".pdf");
        QVERIFY(f.window->GetManual(4) != "How to use scenes.pdf");
        CVXTranslate::SetLanguage(12);
        QCOMPARE(f.window->GetManual(4), QString("How to use scenes jp.pdf"));
        QCOMPARE(CVXTranslate::GetLanguage(), 12);
    }

    // A later start hands a show file over; the first loads it. Nothing
    // happens in edit mode, for an empty or missing name, or when the user
    // keeps the modified show.
    void handOver()
    {
        FrameFixture f;
        QVERIFY(QFile::copy(f.Path("Stage.kv3"), f.Path("Other.kv3")));
        const QString stage = QFileInfo(f.Path("Stage.kv3")).canonicalFilePath();
        const QString other = QFileInfo(f.Path("Other.kv3")).canonicalFilePath();
        QCOMPARE(f.window->strCurFile, stage);

        f.window->loop.editMode = true;
        f.window->handleMessage(other);
        f.window->loop.editMode = false;
        f.window->handleMessage(QString());
        f.window->handleMessage(f.Path("missing.kv3"));
        f.window->showModified = true;
        f.window->handleMessage(other);
        QCOMPARE(f.boxes.size(), 1);
        QCOMPARE(f.window->strCurFile, stage);
        f.window->showModified = false;

        const QString key = TestKey("window");
        SingleApplication first(key);
        QObject::connect(&first, &SingleApplication::messageReceived, f.window, &Tavrex::handleMessage);
        // The later start waits 200 ms for the first's greeting, which on a
        // loaded machine (window tests side by side) may come later: it tries
        // again.
        QStringList sent;
        for (int tries = 0; tries < 5 && sent != QStringList{"1"}; tries++)
            sent = PeerProcess().Run({"send", key, other}).value("sent");
        QCOMPARE(sent, QStringList{"1"});
        QTRY_COMPARE(f.window->strCurFile, other);
    }
};
TAVREX_TEST(TestFrameCommands)
#include "tst_framecommands.moc"
