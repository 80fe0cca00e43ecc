#include "../show/PatchHelpers.h"
#include "FileSizeLimit.h"
#include "NodeFixture.h"
#include "TestRegistry.h"
#include "WindowHelpers.h"
#include "base/Niceness.h"
#include "app/VXSplashScreen.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXFileDialog.h"
#include "base/widgets/VXMessageBox.h"
#include "bench/DemoShow.h"
#include "tests/files/OldShow.h"
#include "files/VXFile.h"
#include "show/Matrix.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Step.h"
#include "ui/effects/EditEffectWnd.h"
#include "ui/effects/EffectsWnd.h"
#include "ui/fixtures/FixturesView.h"
#include "ui/fixtures/FixturesWnd.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/scene/EditSceneWnd.h"
#include "base/widgets/VextorImportDlg.h"
#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>
#include <atomic>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {
// The window shown and active, so that its shortcuts take keys; the file
// choosers and message boxes answer from the test and record what they got.
struct FileFixture : WindowFixture, DialogRecorder {
    QPointer<Tavrex> window;

    FileFixture()
    {
        WriteSettings(false, QString());
        Start();
    }
    ~FileFixture() { delete window; }
    void Start(QString const& file = QString())
    {
        window = new Tavrex(file);
        window->QWidget::show();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    // Long operations show the splash screen, which takes the activation.
    // A save's file is written once this returns.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QApplication::setActiveWindow(window);
        QTest::keyClick(window, Qt::Key(key), modifiers);
        if (window)
            window->FinishShowWrite();
    }
    // show.kv3 open with an unsaved scene "Kept", other.kv3 beside it.
    void ModifiedShowBesideAnother()
    {
        QVERIFY(window->SaveFile(Path("other.kv3")));
        QVERIFY(window->SaveFile(Path("show.kv3")));
        QVERIFY(window->FinishShowWrite());
        window->show.firstPage->AddScene("Kept", true);
        window->showModified = true;
    }
    QString Title() const { return window->windowTitle(); }
    QByteArray Bytes(QString const& name) const
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// A moving head with colour, and a 2 x 1 matrix of RGB fixtures: between
// them every effect kind has a selection to work on.
struct EffectsShow {
    CShow& show;
    CFixture* head;
    CMatrix* matrix;

    explicit EffectsShow(Tavrex* window) : show(window->show)
    {
        head = Patch(show, MakeProfile({vxChannelPan, vxChannelTilt, vxChannelDimmer, vxChannelRed,
                                        vxChannelGreen, vxChannelBlue}), 0, 0, 1);
        CFixtureProfile* rgb = MakeProfile({vxChannelRed, vxChannelGreen, vxChannelBlue});
        show.profiles.append(rgb);
        matrix = new CMatrix(rgb, 1, 2, 1, eFixtDrawSymbol);
        for (int i = 0; i < 2; i++) {
            auto* cell = new CFixture(10 + 3 * i, 0, 2 + i, 1, QString("M%1").arg(i), rgb, false, false,
                                      eFixtDrawSymbol);
            show.globalGroup->AddFixture(cell);
            matrix->fixtures.append(cell);
            matrix->cells.append(new QRect(20 * i, 0, 20, 20));
        }
        matrix->SortFixtArray();
        show.globalGroup->AddMatrix(matrix);
        show.UpdateShow(true, false);
        window->UpdateShow();
    }
    // The matrix alone for its kinds, else the head.
    void Select(Tavrex* window, eEffect kind)
    {
        const bool onMatrix = kind >= effectMatrixAnim;
        CGroup* group = show.curGroup;
        group->selectedMatrices = onMatrix ? QList<CMatrix*>{matrix} : QList<CMatrix*>{};
        group->selectedFixtures = onMatrix ? matrix->fixtures : QList<CFixture*>{head};
        for (CFixture* fixture : show.globalGroup->fixtures)
            std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(),
                      group->selectedFixtures.contains(fixture));
        show.UpdateFixturesSelection();
        window->UpdateSelection();
    }
};

// Holds every show write on its thread at its start until released (or for
// `ms` when it is not), as a slow disk would.
struct HeldWrites {
    QSemaphore entered;
    QSemaphore release;
    // A write went on unreleased: something waited for it longer than the hold.
    std::atomic<bool> timedOut{false};
    // The writing thread, its niceness as it starts, and once released.
    std::atomic<int> tid{0};
    std::atomic<int> nice{0};
    std::atomic<int> niceReleased{0};
    explicit HeldWrites(int ms = 5000)
    {
        CDocumentWriter::beforeWrite = [this, ms](QString const&) {
            tid = Niceness::ThreadId();
            nice = Niceness::Of();
            entered.release();
            if (!release.tryAcquire(1, ms))
                timedOut = true;
            niceReleased = Niceness::Of();
        };
    }
    ~HeldWrites() { CDocumentWriter::beforeWrite = nullptr; }
};

// The niceness a write starts at: below its starter's where it can be put
// back there (root, or a raised RLIMIT_NICE), else the starter's, as a
// thread waited for must not run below its waiter.
int WriterNice(int starter)
{
    return Niceness::CanComeBack(starter) ? std::min(starter + Niceness::kBackgroundSteps, 19) : starter;
}

// Busy threads at normal priority, one a core, as other work on the machine:
// a thread left below its waiter is then not run. Stopped and joined when it
// goes, whatever way the test ends.
struct CompetingThreads {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    explicit CompetingThreads(int count)
    {
        for (int i = 0; i < count; i++)
            threads.emplace_back([this] {
                while (!stop.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~CompetingThreads()
    {
        stop = true;
        for (std::thread& thread : threads)
            thread.join();
    }
};

// Input queued as the window system gives it to the window: read when the
// event loop next takes user input.
void QueueClick(Tavrex* window, QAction* action)
{
    QWidget* button = window->pToolBar->widgetForAction(action);
    const QPointF at = button->mapTo(window, button->rect().center());
    const QPointF global = window->mapToGlobal(at.toPoint());
    QWindow* handle = window->windowHandle();
    QWindowSystemInterface::handleMouseEvent(handle, at, global, Qt::LeftButton, Qt::LeftButton,
                                             QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent(handle, at, global, Qt::NoButton, Qt::LeftButton,
                                             QEvent::MouseButtonRelease);
}

void QueueKey(Tavrex* window, Qt::Key key)
{
    QWindowSystemInterface::handleKeyEvent(window->windowHandle(), QEvent::KeyPress, key, Qt::ControlModifier);
    QWindowSystemInterface::handleKeyEvent(window->windowHandle(), QEvent::KeyRelease, key, Qt::ControlModifier);
}

// An older show of one scene, "Imported", on one fixture.
QString OneSceneToImport(QTemporaryDir const& dir)
{
    OldShow old;
    old.Fixture(old.Library({vxChannelRed}), 1, 0, 0);
    old.StepFixt(old.Step(old.Scene(false, "Imported")), 1, QByteArray(1, char(7)));
    return old.Save(dir, "old.kv2");
}

void ClickKind(CEditEffectWnd* editor, eEffect kind)
{
    for (QListWidgetItem* item : editor->m_pKindItems)
        if (item->data(Qt::UserRole).toInt() == kind) {
            QVERIFY(!item->isHidden());
            editor->m_pKinds->scrollToItem(item);
            QTest::mouseClick(editor->m_pKinds->viewport(), Qt::LeftButton, Qt::NoModifier,
                              editor->m_pKinds->visualItemRect(item).center());
            return;
        }
    QFAIL("no such kind");
}
}

// Runs `then` once, as the splash screen paints `message`.
struct SplashPaint : QObject {
    QString message;
    std::function<void()> seen;
    SplashPaint(QString const& text, std::function<void()> then) : message(text), seen(std::move(then))
    {
        qApp->installEventFilter(this);
    }
    ~SplashPaint() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* splash = qobject_cast<CVXSplashScreen*>(o);
        if (e->type() == QEvent::Paint && splash && splash->Message() == message && seen) {
            seen();
            seen = nullptr;
        }
        return false;
    }
};

// Each tick asks the clock: counts the ticks on the GUI thread, not busy
// (so moving the output), while `counts` says so; installed while it lives.
struct TickCount : CVXClock {
    Tavrex* window;
    std::function<bool()> counts;
    mutable std::atomic<int> ticks{0};
    mutable std::atomic<qint64> now{0};
    TickCount(Tavrex* main, std::function<bool()> when) : window(main), counts(std::move(when)) { SetVXClock(this); }
    qint64 Elapsed() const override
    {
        if (QThread::currentThread() == qApp->thread() && !window->loop.busy && counts())
            ticks++;
        return now += CMainLoop::TickMs;
    }
    void Sleep(unsigned long ms) override { now += qint64(ms); }
};

class TestFileCommands : public QObject {
    Q_OBJECT
private slots:
    // The scene editor opened and cancelled without a change leaves the
    // show unmodified: New then asks nothing.
    void sceneEditorCancelled()
    {
        FileFixture f;
        f.window->show.firstPage->AddScene("S", false);
        f.window->UpdateShow();
        f.window->showModified = false;
        CPagesWnd* pages = f.window->pPagesWnd;
        pages->OnEditScene(0);
        auto* editor = qobject_cast<CEditSceneWnd*>(pages->editors[CLiveEditor::SceneEditor]);
        QVERIFY(editor && f.window->loop.editMode);
        auto* box = editor->findChild<QDialogButtonBox*>();
        QVERIFY(box);
        QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        QVERIFY(!f.window->loop.editMode);
        QVERIFY(!f.window->showModified);
        f.Key(Qt::Key_N);
        QVERIFY(f.boxes.isEmpty());
        QCOMPARE(f.Title(), QString("Marlo DMX 1024 - project2.kv3"));
    }

    // Every effect editor, on every kind, opened and cancelled without a
    // change leaves the show unmodified: the effect-scene editor alone, a
    // kind opened from it, and the effect stored then edited in its scene.
    // A change still counts: a name typed before a kind is opened, levels
    // copied from the live output.
    void effectEditorsCancelled()
    {
        FileFixture f;
        Tavrex* w = f.window;
        EffectsShow s(w);
        CPagesWnd* pages = w->pPagesWnd;
        QVERIFY(pages->ShownPageView() && pages->ShownPageView()->effectMode);
        const auto sceneEditor = [&](int index) {
            pages->OnEditEffectScene(index);
            return qobject_cast<CEditEffectWnd*>(pages->editors[CLiveEditor::EffectSceneEditor]);
        };
        const auto host = [&] { return qobject_cast<CEffectsWnd*>(pages->editors[CLiveEditor::EffectEditor]); };
        const auto closed = [&] { return pages->nShownView == CLiveEditor::PageView && !w->loop.editMode; };
        const eEffect kinds[] = {effectGradient,   effectTrichro,   effectCurve,       effectPanTilt,   effectPreset,
                                 effectMatrixAnim, effectMatrixGif, effectMatrixMedia, effectMatrixText};
        for (eEffect kind : kinds) {
            const QByteArray k = QByteArray::number(int(kind));
            s.Select(w, kind);
            w->AddScene();
            const int index = s.show.effectScenes.size() - 1;
            CEffectScene* scene = s.show.effectScenes[index];
            w->showModified = false;

            CEditEffectWnd* editor = sceneEditor(index);
            QVERIFY2(editor, k);
            QTest::mouseClick(editor->m_pCancel, Qt::LeftButton);
            QVERIFY2(closed() && !w->showModified, k);

            ClickKind(sceneEditor(index), kind);
            QVERIFY2(host() && host()->m_pEffectWnd, k);
            QTest::mouseClick(host()->m_pButtons[CEffectsWnd::CancelBt], Qt::LeftButton);
            QVERIFY2(closed() && !w->showModified, k);

            ClickKind(sceneEditor(index), kind);
            QTest::mouseClick(host()->m_pButtons[CEffectsWnd::OkBt], Qt::LeftButton);
            QVERIFY2(closed() && scene->effects.size() == 1 && w->showModified, k);
            w->showModified = false;
            pages->OnEditEffectScene(index);
            QVERIFY2(host() && host()->m_pEffectWnd, k);
            QTest::mouseClick(host()->m_pButtons[CEffectsWnd::CancelBt], Qt::LeftButton);
            QVERIFY2(closed() && !w->showModified, k);
        }
        QVERIFY(f.boxes.isEmpty());

        s.Select(w, effectTrichro);
        w->AddScene();
        const int index = s.show.effectScenes.size() - 1;
        w->showModified = false;
        CEditEffectWnd* editor = sceneEditor(index);
        editor->m_pName->setText("Chase");
        ClickKind(editor, effectTrichro);
        QTest::mouseClick(host()->m_pButtons[CEffectsWnd::CancelBt], Qt::LeftButton);
        QVERIFY(closed());
        QCOMPARE(s.show.effectScenes[index]->name, QString("Chase"));
        QVERIFY(w->showModified);

        // Copy Live in the host, back through Parameters, cancelled there:
        // the static levels stay, so does the change.
        w->showModified = false;
        s.show.liveFlags[0][3] = 1;
        s.show.liveLevels[0][3] = 200;
        ClickKind(sceneEditor(index), effectTrichro);
        host()->m_pActions[CEffectsWnd::CopyLiveAct]->trigger();
        QTest::mouseClick(host()->m_pButtons[CEffectsWnd::ParamsBt], Qt::LeftButton);
        editor = qobject_cast<CEditEffectWnd*>(pages->editors[CLiveEditor::EffectSceneEditor]);
        QVERIFY(editor && pages->nShownView == CLiveEditor::EffectSceneEditor);
        QTest::mouseClick(editor->m_pCancel, Qt::LeftButton);
        QVERIFY(closed());
        QVERIFY(f.boxes.isEmpty());
        QCOMPARE(s.show.effectScenes[index]->profileLevels.size(), 1);
        QVERIFY(w->showModified);
    }

    // The README's demo, named on the command line on the default settings:
    // it opens with no question, its matrix drawn in colours, and plays into
    // the output from the Effects tab the window opens on.
    void demoShowPlaysAtFirstStart()
    {
        QTemporaryDir demoDir;
        const QString demo = demoDir.filePath("show.kv3");
        QVERIFY(SaveDemoShow(demo));
        FileFixture f;
        delete f.window;
        f.Start(demo);
        CShow& show = f.window->show;
        QCOMPARE(f.boxes, QStringList());
        QCOMPARE(f.Title(), QString("Marlo DMX 1024 - show.kv3"));
        QCOMPARE(show.globalGroup->matrices.size(), 1);
        CMatrix* matrix = show.globalGroup->matrices.first();
        QVERIFY(matrix->drawType == eFixtDrawColors || matrix->drawType == eFixtDrawFullColors);

        CPagesWnd* pages = f.window->pPagesWnd;
        QCOMPARE(pages->nCurTab, 0);
        QVERIFY(pages->ShownPageView() && pages->ShownPageView()->effectMode);
        auto levels = [&show] {
            show.OnTimer(25);
            show.WriteDmxLevels();
            return QByteArray(reinterpret_cast<char const*>(show.finalLevels[0]), 512);
        };
        // The matrix opens selected, in the show and in the fixture view.
        QCOMPARE(show.globalGroup->selectedFixtures.size(), matrix->fixtures.size());
        QCOMPARE(show.globalGroup->selectedMatrices, QList<CMatrix*>{matrix});
        CFixturesView* view = f.window->pFixturesWnd->view;
        QVERIFY(!view->matrixItems.isEmpty() && view->matrixItems.first()->selected);

        // Rainbow's copy joins on the first tick (the window's own timer may
        // have run it already), and its button is redrawn lit: warm where
        // Text's, not playing, is not.
        CPageWnd* effects = pages->ShownPageView();
        QCOMPARE(effects->butRects.size(), 2);
        const QByteArray first = levels();
        QVERIFY(show.IsEffectPlaying(show.effectScenes.value(0)));
        QCOMPARE(effects->marks, QList<int>{0});
        const auto warmth = [effects](QRect const& r) {
            const QImage image = effects->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
            qint64 sum = 0;
            for (int y = 0; y < image.height(); y++)
                for (int x = 0; x < image.width(); x++)
                    sum += qRed(image.pixel(x, y)) - qBlue(image.pixel(x, y));
            return sum / qMax(1, image.width() * image.height());
        };
        const qint64 lit = warmth(effects->butRects[0]);
        const qint64 unlit = warmth(effects->butRects[1]);
        QVERIFY2(lit > unlit + 40, qPrintable(QString("%1 against %2").arg(lit).arg(unlit)));
        QVERIFY(first.count('\0') < first.size());
        QByteArray later;
        for (int tick = 0; tick < 20; tick++)
            later = levels();
        QVERIFY(later != first);

        // A click on Text plays it on the restored selection; Rainbow gives way.
        QTest::mouseClick(effects, Qt::LeftButton, Qt::NoModifier, effects->butRects[1].center());
        levels();
        QVERIFY(show.IsEffectPlaying(show.effectScenes.value(1)));
        QVERIFY(!show.IsEffectPlaying(show.effectScenes.value(0)));
        QCOMPARE(effects->marks, QList<int>{1});
    }

    // The fixture view opens where the show was saved scrolled to, far past
    // the range of the view's size before the show was read.
    void fixtureViewScrollRestored()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("wide.kv3");
        {
            BenchShow bench(CIniFile().nbUniverses);
            BuildDemoShow(bench);
            CGroup* group = pShow->globalGroup;
            group->sceneRect = QRect(0, 0, 10000, 8000);
            group->zoom = 2.0f;
            group->scrollX = 15000;
            group->scrollY = 9000;
            QVERIFY(pShow->Save(path));
        }
        FileFixture f;
        delete f.window;
        f.Start(path);
        CFixtViewScrollArea* area = f.window->pFixturesWnd->scrollArea;
        QCOMPARE(area->widget()->size(), QSize(20000, 16000));
        QCOMPARE(area->horizontalScrollBar()->value(), 15000);
        QCOMPARE(area->verticalScrollBar()->value(), 9000);
        QCOMPARE(area->widget()->pos(), QPoint(-15000, -9000));
    }

    // Each New takes the next untitled number; Save on an untitled show asks
    // for a name in Projects, and Save As writes and names the show.
    void untitledNamesAndSaveAs()
    {
        FileFixture f;
        QCOMPARE(f.Title(), QString("Marlo DMX 1024 - project1.kv3"));
        f.Key(Qt::Key_N);
        QCOMPARE(f.Title(), QString("Marlo DMX 1024 - project2.kv3"));
        f.Key(Qt::Key_N);
        QCOMPARE(f.Title(), QString("Marlo DMX 1024 - project3.kv3"));
        QVERIFY(f.choosers.isEmpty());

        f.Key(Qt::Key_S);
        QCOMPARE(f.choosers, QStringList({"save Save project Projects/project3.kv3 Projects (*.kv3)"}));
        QVERIFY(f.window->show.untitled);

        f.answers << f.Path("mine.kv3");
        f.window->showModified = true;
        f.Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.Title(), QString("Marlo DMX 1024 - mine.kv3"));
        QCOMPARE(f.window->strCurFile, QFileInfo(f.Path("mine.kv3")).canonicalFilePath());
        QVERIFY(!f.window->show.untitled);
        QVERIFY(!f.window->showModified);
        QVERIFY(!f.Bytes("mine.kv3").isEmpty());
        QCOMPARE(f.choosers.last(), QString("save Save project Projects/project3.kv3 Projects (*.kv3)"));

        // A named show saves in place, asking nothing; Save As proposes its name.
        f.choosers.clear();
        f.window->showModified = true;
        f.Key(Qt::Key_S);
        QVERIFY(f.choosers.isEmpty());
        QVERIFY(!f.window->showModified);
        f.Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.choosers, QStringList({"save Save project Projects/mine.kv3 Projects (*.kv3)"}));
    }

    // The show and the patch list are written with their suffix, which Open
    // lists and which picks the show's storage; a completed name that is
    // taken is asked about first, and No writes nothing.
    void saveChoosersCompleteSuffix_data()
    {
        QTest::addColumn<bool>("patch");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("show") << false << "myshow" << "myshow.kv3";
        QTest::newRow("show, dot in the name") << false << "my.show" << "my.show.kv3";
        QTest::newRow("patch list") << true << "list" << "list.txt";
    }
    void saveChoosersCompleteSuffix()
    {
        QFETCH(bool, patch);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        FileFixture f;
        const auto save = [&] {
            f.answers << f.Path(typed);
            if (patch)
                f.window->SavePatch();
            else
                f.Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        };
        save();
        QVERIFY(f.boxes.isEmpty());
        QVERIFY(!QFile::exists(f.Path(typed)));
        const QByteArray first = f.Bytes(written);
        QVERIFY(patch ? first.startsWith("PATCH") : qUncompress(first).startsWith("<VXFile"));
        if (!patch) {
            QCOMPARE(f.Title(), "Marlo DMX 1024 - " + written);
            f.window->LoadFile(f.Path(written));
            QCOMPARE(f.window->strCurFile, QFileInfo(f.Path(written)).canonicalFilePath());
            QVERIFY(!f.window->showModified);
        }

        QFile taken(f.Path(written));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("keep");
        taken.close();
        const QString question = QString(patch ? "Save Patch" : "Save project") + ": " + CVXTranslate::GetVXWord(174);
        for (int answer : {QMessageBox::No, QMessageBox::Yes}) {
            f.question = answer;
            save();
            QCOMPARE(f.boxes, QStringList({question}));
            f.boxes.clear();
            QCOMPARE(f.Bytes(written) == "keep", answer == QMessageBox::No);
        }
        QVERIFY(!QFile::exists(f.Path(typed)));
    }

    // Save, import and open name the file on the splash screen; a splash
    // screen shown before keeps the last message. A "kv3" file is not imported.
    void splashTexts()
    {
        FileFixture f;
        f.window->ShowSplashScreen("Held");
        QVERIFY(f.window->SaveFile(f.Path("a.kv3")));
        QCOMPARE(f.window->pSplash->Message(), QString("Saving project 'a.kv3'..."));
        // An import waits for the write.
        QVERIFY(f.window->FinishShowWrite());
        f.window->ImportFile(f.Path("a.kv3"));
        QCOMPARE(f.window->pSplash->Message(), QString("Importing project 'a.kv3'..."));
        f.window->LoadFile(f.Path("a.kv3"));
        QCOMPARE(f.window->pSplash->Message(), QString("Opening project 'a.kv3'..."));
        QVERIFY(!f.window->loop.busy);
        f.window->RestoreSplashScreen();
    }

    // In edit mode New and Open do nothing; Save still works.
    void editModeRefusesNewAndOpen()
    {
        FileFixture f;
        f.window->loop.editMode = true;
        f.answers << f.Path("a.kv3");
        f.Key(Qt::Key_O);
        f.Key(Qt::Key_N);
        QVERIFY(f.choosers.isEmpty());
        QCOMPARE(f.Title(), QString("Marlo DMX 1024 - project1.kv3"));
        f.Key(Qt::Key_S);
        QCOMPARE(f.choosers.size(), 1);
        QCOMPARE(f.Title(), QString("Marlo DMX 1024 - a.kv3"));
    }

    // A file that cannot be read leaves the untitled show, unmodified: a
    // plain Save then asks for a name and never writes over the file.
    void damagedFileUntouched()
    {
        FileFixture f;
        QFile bad(f.Path("bad.kv3"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a show");
        bad.close();
        f.answers << f.Path("bad.kv3");
        f.Key(Qt::Key_O);
        QCOMPARE(f.choosers, QStringList({"open Open project Projects Projects (*.kv1 *.kv2 *.kv3)"}));
        QVERIFY(f.window->show.untitled);
        QVERIFY(!f.window->showModified);
        QVERIFY(!f.window->loop.busy);
        QCOMPARE(f.Title(), QString("Marlo DMX 1024 - project2.kv3"));
        f.Key(Qt::Key_S);
        QCOMPARE(f.choosers.size(), 2);
        QCOMPARE(f.Bytes("bad.kv3"), QByteArray("not a show"));

        // The same at start: a last show that is gone is not taken as the name.
        delete f.window;
        f.WriteSettings(true, f.Path("gone.kv3"));
        f.Start();
        QVERIFY(f.window->show.untitled);
        QVERIFY(!f.window->showModified);
    }

    // Ctrl+S makes the show's document tree, then it is serialised, checked
    // and written beside the tick: while the write is held the output goes
    // on, and neither the file, the name nor the flag has changed. Once
    // written, a change made meanwhile keeps the show modified; a write that
    // fails (the disk full, a document the reader would refuse) keeps the old
    // file, the name and the flag, and says why. A write that goes on past its
    // time below the tick is put back at the tick's niceness.
    void saveWritesBesideTheTick_data()
    {
        QTest::addColumn<bool>("changedMeanwhile");
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<bool>("pastLimits");
        QTest::addColumn<bool>("overdue");
        QTest::newRow("written") << false << false << false << false;
        QTest::newRow("written, changed meanwhile") << true << false << false << false;
        QTest::newRow("disk full") << false << true << false << false;
        QTest::newRow("past the file limits") << false << false << true << false;
        QTest::newRow("overdue") << false << false << false << true;
    }
    void saveWritesBesideTheTick()
    {
        QFETCH(bool, changedMeanwhile);
        QFETCH(bool, diskFull);
        QFETCH(bool, pastLimits);
        QFETCH(bool, overdue);
        const bool fails = diskFull || pastLimits;
        NodeFixture f;
        DialogRecorder dialogs;
        f.SaveShow("show.kv3");
        f.WriteSettings(false, QString(), f.WindowAddress());
        OwnedWindow window(new Tavrex(f.Path("show.kv3")));
        f.ShowWindow(window.get());
        const QString name = window->strCurFile;
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray old = file.readAll();
        file.close();
        // A step with levels, so that its level buffer is packed too.
        CFixture* fixture = Patch(window->show, MakeProfile({vxChannelRed, vxChannelGreen}), 1);
        CScene* scene = window->show.firstPage->AddScene("New", true);
        auto* record = new CFixtureLevels(fixture, scene, false, true);
        record->SetLevel(0, 200, true, false);
        scene->steps.first()->fixtureLevels.append(record);
        window->showModified = true;

        const int guiNice = Niceness::Of();
        // Held past the raise's wait: a writer left below is seen there, not gone.
        HeldWrites held(20000);
        std::unique_ptr<FileSizeLimit> full(diskFull ? new FileSizeLimit(16) : nullptr);
        const CVXFile::Limits limits = CVXFile::limits;
        const auto restore = qScopeGuard([limits] { CVXFile::limits = limits; });
        if (pastLimits)
            CVXFile::limits.nodes = 20;
        const int raiseAfter = CDocumentWriter::raiseAfterMs;
        const auto restoreRaise = qScopeGuard([raiseAfter] { CDocumentWriter::raiseAfterMs = raiseAfter; });
        // Never past its time on a slow machine, but in the row that asks for it.
        CDocumentWriter::raiseAfterMs = overdue ? 0 : std::numeric_limits<int>::max();
        window->pSaveAct->trigger();
        QVERIFY(held.entered.tryAcquire(1, 5000));
        QVERIFY(!window->loop.busy);
        // Packing and compressing run below the tick's thread, which stays
        // where it was; past their time, beside it.
        if (!overdue)
            QCOMPARE(int(held.nice), WriterNice(guiNice));
        QCOMPARE(Niceness::Of(), guiNice);
        for (int i = 0; i < 3; i++)
            QCOMPARE(f.NextLevels(window.get()).size(), 512);
        if (overdue)
            QTRY_COMPARE_WITH_TIMEOUT(Niceness::Of(held.tid), guiNice, 10000);
        else
            QCOMPARE(Niceness::Of(held.tid), WriterNice(guiNice));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        file.close();
        QVERIFY(dialogs.boxes.isEmpty());
        if (changedMeanwhile)
            window->showModified = true;
        held.release.release();
        QCOMPARE(window->FinishShowWrite(), !fails);
        full.reset();

        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray now = file.readAll();
        QCOMPARE(now == old, fails);
        // Compressed at zlib's default level, as qCompress does, and so is
        // every step's level buffer inside.
        QCOMPARE(now, qCompress(qUncompress(now)));
        const QByteArray xml = qUncompress(now);
        QRegularExpressionMatchIterator buffers = QRegularExpression("SLvl=\"([0-9a-f]*)\"").globalMatch(xml);
        QCOMPARE(buffers.hasNext(), !fails);
        while (buffers.hasNext()) {
            const QByteArray packed = QByteArray::fromHex(buffers.next().captured(1).toLatin1());
            QCOMPARE(packed.mid(4, 2).toHex(), QByteArray("789c"));
        }
        QCOMPARE(window->strCurFile, name);
        QCOMPARE(window->showModified, changedMeanwhile || fails);
        QCOMPARE(dialogs.boxes.size(), fails ? 1 : 0);
        if (fails)
            QVERIFY(dialogs.boxes[0].startsWith("Error: The project could not be saved to '"));
        if (pastLimits)
            QVERIFY2(dialogs.boxes[0].contains("more than can be opened"), qPrintable(dialogs.boxes[0]));
    }

    // A save given while a save is written waits for that write without
    // holding the GUI thread: it returns at once, the output goes on, and
    // the save runs once the write is over, from the event loop; its content
    // lands after the first's. New and Open wait for the write where they
    // are given, then ask and replace the show; Import waits, and keeps it.
    void commandsWaitForTheWrite_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("save") << "save";
        QTest::newRow("save as") << "save as";
        QTest::newRow("open") << "open";
        QTest::newRow("new") << "new";
        QTest::newRow("import") << "import";
    }
    void commandsWaitForTheWrite()
    {
        QFETCH(QString, command);
        NodeFixture f;
        DialogRecorder dialogs;
        f.SaveShow("show.kv3");
        f.SaveShow("other.kv3");
        f.WriteSettings(false, QString(), f.WindowAddress());
        OwnedWindow window(new Tavrex(f.Path("show.kv3")));
        f.ShowWindow(window.get());
        auto content = [&f](QString const& name) {
            QFile file(f.Path(name));
            return file.open(QIODevice::ReadOnly) ? qUncompress(file.readAll()) : QByteArray();
        };
        const QString first = QFileInfo(window->strCurFile).fileName();

        HeldWrites held(3000);
        const bool saves = command.startsWith("save");
        // The one who waits lets the write go.
        if (!saves)
            CDocumentWriter::beforeWait = [&held] { held.release.release(); };
        const auto restore = qScopeGuard([] { CDocumentWriter::beforeWait = nullptr; });
        window->show.firstPage->AddScene("First", true);
        window->showModified = true;
        window->pSaveAct->trigger();
        QVERIFY(held.entered.tryAcquire(1, 5000));
        window->show.firstPage->AddScene("Second", true);
        window->showModified = true;
        dialogs.button = QMessageBox::Discard;
        if (command == "save") {
            window->pSaveAct->trigger();
        } else if (command == "save as") {
            dialogs.answers << f.Path("as.kv3");
            window->pSaveAsAct->trigger();
        } else if (command == "open") {
            dialogs.answers << f.Path("other.kv3");
            window->pOpenAct->trigger();
        } else if (command == "import") {
            dialogs.answers << f.Path("other.kv3");
            window->pImportAct->trigger();
        } else {
            window->pNewAct->trigger();
        }
        if (command == "import") {
            // Read once the write was over; the show stays.
            QVERIFY(!window->showWriter.InFlight());
            QVERIFY(content(first).contains("\"First\""));
            QVERIFY(!content(first).contains("\"Second\""));
            QVERIFY(dialogs.answers.isEmpty());
            QVERIFY(dialogs.boxes.isEmpty());
            QVERIFY(window->show.firstPage->GetScene("Second"));
            QCOMPARE(QFileInfo(window->strCurFile).fileName(), first);
            QVERIFY(!held.timedOut);
            return;
        }
        if (!saves) {
            // The question came once the write was over, the show is replaced.
            QVERIFY(!window->showWriter.InFlight());
            QVERIFY(content(first).contains("\"First\""));
            QVERIFY(!content(first).contains("\"Second\""));
            QCOMPARE(dialogs.boxes.size(), 1);
            QVERIFY(!window->show.firstPage->GetScene("Second"));
            QCOMPARE(window->show.untitled, command == "new");
            if (command == "open")
                QCOMPARE(QFileInfo(window->strCurFile).fileName(), QString("other.kv3"));
            QVERIFY(!held.timedOut);
            return;
        }
        QVERIFY(dialogs.boxes.isEmpty());
        QVERIFY(!held.timedOut);
        for (int i = 0; i < 3; i++)
            QCOMPARE(f.NextLevels(window.get()).size(), 512);
        QVERIFY(!held.timedOut);
        QVERIFY(!content(first).contains("\"First\""));
        held.release.release();

        // The first write is over when the second starts.
        QTRY_COMPARE(held.entered.available(), 1);
        QVERIFY(content(first).contains("\"First\""));
        QVERIFY(!content(first).contains("\"Second\""));
        held.release.release();
        QTRY_VERIFY(!window->showWriter.InFlight());
        QVERIFY(!held.timedOut);
        QVERIFY(dialogs.boxes.isEmpty());
        const QString second = command == "save" ? first : QString("as.kv3");
        QVERIFY(content(second).contains("\"Second\""));
        QCOMPARE(QFileInfo(window->strCurFile).fileName(), second);
        QVERIFY(!window->showModified);
    }

    // New, Open and a hand-over given while a save is written never replace
    // the show from inside a modal dialog's event loop, whose code may hold
    // pointers into the show: a dialog opened before the write ends keeps
    // the show it opened on until it closes.
    void noShowReplacedInsideADialog_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("new") << "new";
        QTest::newRow("open") << "open";
        QTest::newRow("hand-over") << "hand-over";
    }
    void noShowReplacedInsideADialog()
    {
        QFETCH(QString, command);
        FileFixture f;
        f.ModifiedShowBesideAnother();
        QVERIFY(!QTest::currentTestFailed());
        HeldWrites held;
        CDocumentWriter::beforeWait = [&held] { held.release.release(); };
        const auto restore = qScopeGuard([] { CDocumentWriter::beforeWait = nullptr; });
        QVERIFY(f.window->SaveFile(f.Path("show.kv3")));
        QVERIFY(held.entered.tryAcquire(1, 5000));
        if (command == "new") {
            f.window->pNewAct->trigger();
        } else if (command == "open") {
            f.answers << f.Path("other.kv3");
            f.window->pOpenAct->trigger();
        }
        auto kept = [&f] { return f.window->show.firstPage->GetScene("Kept") != nullptr; };

        QDialog dialog(f.window);
        bool opened = false;
        bool keptAtOpen = false;
        bool keptAtClose = false;
        int passesAfterWrite = 0;
        QTimer poll;
        poll.setInterval(1);
        connect(&poll, &QTimer::timeout, [&] {
            if (!dialog.isVisible())
                return;
            if (!opened) {
                opened = true;
                keptAtOpen = kept();
                if (command == "hand-over")
                    f.window->handleMessage(f.Path("other.kv3"));
                held.release.release();
            }
            // The write's report and what it posts run in this loop.
            if (f.window->showWriter.InFlight() || ++passesAfterWrite < 50)
                return;
            keptAtClose = kept();
            dialog.reject();
        });
        poll.start();
        dialog.exec();
        poll.stop();
        QVERIFY(opened);
        QCOMPARE(keptAtClose, keptAtOpen);
        // The command has its way once the dialog is closed.
        QTRY_VERIFY(!kept());
        QVERIFY(!held.timedOut);
        QVERIFY(f.boxes.isEmpty());
        QCOMPARE(QFileInfo(f.window->strCurFile).fileName(), command == "new" ? QString("project2.kv3") : QString("other.kv3"));
    }

    // Input already queued when Save runs (typed while the program was held:
    // a long repaint, a remote display) runs after the save has started,
    // never inside it: the file holds the show with its change, nothing is
    // written in the program's folder, and New and Open come once the write
    // is over, asking nothing of the show just saved; a tool bar click marks
    // the show modified again.
    void inputQueuedBeforeSave_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("Ctrl+N") << "new";
        QTest::newRow("Ctrl+O") << "open";
        QTest::newRow("tool bar click") << "click";
    }
    void inputQueuedBeforeSave()
    {
        QFETCH(QString, input);
        FileFixture f;
        f.ModifiedShowBesideAnother();
        QVERIFY(!QTest::currentTestFailed());
        QStringList insideTheSave;
        int clicks = 0;
        for (QAction* action : {f.window->pNewAct, f.window->pOpenAct, f.window->pAddSceneAct})
            connect(action, &QAction::triggered, f.window, [&f, &insideTheSave, &clicks, action] {
                clicks += action == f.window->pAddSceneAct;
                if (f.window->buildingSave)
                    insideTheSave << action->text();
            });
        // Typed, then Save runs before the input is read; inside the
        // application's loop as in the program (Qt runs every pending event
        // when a splash screen shows outside it).
        QTimer::singleShot(0, f.window, [&] {
            if (input == "click") {
                QueueClick(f.window, f.window->pAddSceneAct);
            } else {
                if (input == "open")
                    f.answers << f.Path("other.kv3");
                QueueKey(f.window, input == "new" ? Qt::Key_N : Qt::Key_O);
            }
            f.window->pSaveAct->trigger();
            // The splash screen took the activation; the keys went to the window.
            QApplication::setActiveWindow(f.window);
            QCoreApplication::exit();
        });
        QApplication::exec();
        if (input == "new")
            QTRY_VERIFY(f.window->show.untitled);
        else if (input == "open")
            QTRY_COMPARE(QFileInfo(f.window->strCurFile).fileName(), QString("other.kv3"));
        else
            QTRY_COMPARE(clicks, 1);
        QVERIFY(f.window->FinishShowWrite());
        QVERIFY2(insideTheSave.isEmpty(), qPrintable(insideTheSave.join(", ")));
        const QByteArray written = qUncompress(f.Bytes("show.kv3"));
        QVERIFY(written.contains("VXName=\"Kept\""));
        QCOMPARE(QDir(f.dir.path()).entryList({"project*"}), QStringList());
        QVERIFY2(f.boxes.isEmpty(), qPrintable(f.boxes.join("; ")));
        QCOMPARE(f.window->showModified, input == "click");
    }

    // New, Open and Import given while a save is written wait for the write
    // with the tick going on and user input held, the writer at the
    // waiter's niceness meanwhile (a thread waited for must not run below
    // its waiter); the command is carried out once the write has ended.
    void waitKeepsTheTick_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("busyMachine");
        for (const char* command : {"new", "open", "import"}) {
            QTest::newRow(command) << command << false;
            QTest::addRow("%s, busy machine", command) << command << true;
        }
    }
    void waitKeepsTheTick()
    {
        QFETCH(QString, command);
        QFETCH(bool, busyMachine);
        FileFixture f;
        f.ModifiedShowBesideAnother();
        QVERIFY(!QTest::currentTestFailed());
        const int guiNice = Niceness::Of();
        CompetingThreads busy(busyMachine ? QThread::idealThreadCount() : 0);
        HeldWrites held;
        QVERIFY(f.window->SaveFile(f.Path("show.kv3")));
        QVERIFY(held.entered.tryAcquire(1, 5000));
        // The write goes on once ticks have run during the wait: without
        // them it is held until the hold times out.
        int ticksWaiting = 0;
        int busyTicks = 0;
        connect(f.window->pTimer, &QTimer::timeout, f.window, [&] {
            if (!f.window->waitingForWrite)
                return;
            busyTicks += f.window->loop.busy;
            if (++ticksWaiting == 4)
                held.release.release();
        });
        if (command == "new") {
            f.window->pNewAct->trigger();
        } else {
            f.answers << f.Path("other.kv3");
            (command == "open" ? f.window->pOpenAct : f.window->pImportAct)->trigger();
        }
        QVERIFY(!held.timedOut);
        QVERIFY(ticksWaiting >= 4);
        QCOMPARE(busyTicks, 0);
        QCOMPARE(int(held.nice), WriterNice(guiNice));
        QCOMPARE(int(held.niceReleased), guiNice);
        QVERIFY(!f.window->showWriter.InFlight());
        QVERIFY(qUncompress(f.Bytes("show.kv3")).contains("VXName=\"Kept\""));
        if (command == "new")
            QVERIFY(f.window->show.untitled);
        else if (command == "open")
            QCOMPARE(QFileInfo(f.window->strCurFile).fileName(), QString("other.kv3"));
        QVERIFY2(f.boxes.isEmpty(), qPrintable(f.boxes.join("; ")));
    }

    // A write that never ends (a stalled disk): New waits for it with the
    // output going on and the status bar telling why; a quit by signal then
    // gives up the wait and the write, and the recovery copy keeps the show
    // from memory.
    void stalledWriteKeepsTheWindow()
    {
        FileFixture f;
        QDir(f.dir.path()).mkpath("Projects");
        f.ModifiedShowBesideAnother();
        QVERIFY(!QTest::currentTestFailed());
        const int silent = Tavrex::diskSilentMs;
        const auto restore = qScopeGuard([silent] { Tavrex::diskSilentMs = silent; });
        Tavrex::diskSilentMs = 0;
        HeldWrites held(120000);
        QVERIFY(f.window->SaveFile(f.Path("show.kv3")));
        QVERIFY(held.entered.tryAcquire(1, 5000));
        const QByteArray old = f.Bytes("show.kv3");
        int ticksWaiting = 0;
        QString said;
        connect(f.window->pTimer, &QTimer::timeout, f.window, [&] {
            if (!f.window->waitingForWrite || f.window->loop.busy)
                return;
            said = f.window->notesLabel ? f.window->notesLabel->text() : QString();
            // As SIGTERM would, past a few ticks.
            if (++ticksWaiting == 4)
                f.window->QuitNow();
        });
        f.window->pNewAct->trigger();
        QCOMPARE(ticksWaiting, 4);
        QVERIFY2(said.contains("The disk does not answer"), qPrintable(said));
        QTRY_VERIFY(f.window.isNull());
        QVERIFY(f.boxes.isEmpty());
        QCOMPARE(f.Bytes("show.kv3"), old);
        QVERIFY(qUncompress(f.Bytes("show-recovered.kv3")).contains("VXName=\"Kept\""));
        // The write left to the system lands once the disk answers.
        held.release.release();
        QTRY_VERIFY(qUncompress(f.Bytes("show.kv3")).contains("VXName=\"Kept\""));
    }

    // A click or a key given while New waits for a save's write is held
    // until the New is over, then handled on the new show: nothing changes
    // the show that the New then drops without a question.
    void inputWaitsForNew_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("tool bar click") << "click";
        QTest::newRow("Ctrl+S") << "save";
    }
    void inputWaitsForNew()
    {
        QFETCH(QString, input);
        FileFixture f;
        f.ModifiedShowBesideAnother();
        QVERIFY(!QTest::currentTestFailed());
        QStringList duringTheWait;
        int handled = 0;
        for (QAction* action : {f.window->pAddSceneAct, f.window->pSaveAct})
            connect(action, &QAction::triggered, f.window, [&f, &duringTheWait, &handled, action] {
                handled++;
                if (f.window->waitingForWrite)
                    duringTheWait << action->text();
            });
        HeldWrites held;
        QVERIFY(f.window->SaveFile(f.Path("show.kv3")));
        QVERIFY(held.entered.tryAcquire(1, 5000));
        QApplication::setActiveWindow(f.window);
        int ticksWaiting = 0;
        connect(f.window->pTimer, &QTimer::timeout, f.window, [&] {
            if (!f.window->waitingForWrite)
                return;
            if (++ticksWaiting == 4)
                held.release.release();
            else if (ticksWaiting == 1 && input == "click")
                QueueClick(f.window, f.window->pAddSceneAct);
            else if (ticksWaiting == 1)
                QueueKey(f.window, Qt::Key_S);
        });
        if (input == "save")
            f.answers << f.Path("typed.kv3");
        f.window->pNewAct->trigger();
        QVERIFY(!held.timedOut);
        QVERIFY(ticksWaiting >= 4);
        QVERIFY(f.window->show.untitled);
        QTRY_COMPARE(handled, 1);
        // The typed save's own write goes on.
        held.release.release();
        QVERIFY(f.window->FinishShowWrite());
        QVERIFY(!held.timedOut);
        QVERIFY2(duringTheWait.isEmpty(), qPrintable(duringTheWait.join(", ")));
        QVERIFY2(f.boxes.isEmpty(), qPrintable(f.boxes.join("; ")));
        QVERIFY(qUncompress(f.Bytes("show.kv3")).contains("VXName=\"Kept\""));
        if (input == "click") {
            QVERIFY(f.window->showModified);
        } else {
            QCOMPARE(QFileInfo(f.window->strCurFile).fileName(), QString("typed.kv3"));
            QVERIFY(!qUncompress(f.Bytes("typed.kv3")).contains("VXName=\"Kept\""));
        }
    }

    // The import's chooser is read with the output going on; the busy
    // stretch (the read, the merge) stays around it.
    void importChooserKeepsTheTick()
    {
        FileFixture f;
        // As the import leaves it once the file is read.
        f.window->loop.busy = true;
        int ticksOpen = 0;
        int fullTicks = 0;
        connect(f.window->pTimer, &QTimer::timeout, f.window, [&] {
            auto* chooser = qobject_cast<CVextorImportDlg*>(QApplication::activeModalWidget());
            if (!chooser)
                return;
            fullTicks += !f.window->loop.busy;
            if (++ticksOpen == 4)
                chooser->reject();
        });
        QList<bool> keep;
        bool newPage = false;
        QVERIFY(!f.window->RunImportDialog(keep, newPage));
        QCOMPARE(ticksOpen, 4);
        QCOMPARE(fullTicks, 4);
        QVERIFY(f.window->loop.busy);
        f.window->loop.busy = false;
    }

    // A click given as the "Open project" dialog closes never runs inside
    // the import: the chooser that follows blocks the window, as any modal
    // window does. One given as the chooser has taken its OK runs once the
    // import is over, never between the OK and the merge: a save there would
    // write the kept scenes unbound.
    void inputQueuedAtLoading_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("runs");
        const QString reading = "Importing project 'old.kv2'...";
        QTest::newRow("Add scene at the file's read") << "add" << reading << 0;
        QTest::newRow("Save at the file's read") << "save" << reading << 0;
        QTest::newRow("Add scene at the merge") << "add" << "Loading..." << 1;
        QTest::newRow("Save at the merge") << "save" << "Loading..." << 1;
    }
    void inputQueuedAtLoading()
    {
        QFETCH(QString, input);
        QFETCH(QString, message);
        QFETCH(int, runs);
        FileFixture f;
        f.ModifiedShowBesideAnother();
        QVERIFY(!QTest::currentTestFailed());
        QTemporaryDir dir;
        const QString file = OneSceneToImport(dir);
        QAction* action = input == "add" ? f.window->pAddSceneAct : f.window->pSaveAct;
        QStringList insideTheImport;
        int handled = 0;
        connect(action, &QAction::triggered, f.window, [&] {
            handled++;
            if (f.window->importing)
                insideTheImport << action->text();
        });
        // Given as the message is painted.
        SplashPaint watch(message, [&] { QueueClick(f.window, action); });
        ImportAccepted(*f.window, file);
        QVERIFY(!watch.seen);
        QApplication::setActiveWindow(f.window);
        if (runs)
            QTRY_COMPARE(handled, runs);
        // What the window system still holds is delivered here.
        QTest::qWait(100);
        QCOMPARE(handled, runs);
        QVERIFY2(insideTheImport.isEmpty(), qPrintable(insideTheImport.join(", ")));
        QVERIFY(f.window->FinishShowWrite());
        if (input == "save")
            QVERIFY(qUncompress(f.Bytes("show.kv3")).contains("VXName=\"Imported\"") == bool(runs));
    }

    // The same for an open: a save clicked as the dialog closes saves the
    // show opened, not the one it replaces.
    void inputQueuedAtOpening()
    {
        FileFixture f;
        f.ModifiedShowBesideAnother();
        QVERIFY(!QTest::currentTestFailed());
        int saves = 0;
        connect(f.window->pSaveAct, &QAction::triggered, f.window, [&] { saves++; });
        SplashPaint watch("Opening project 'other.kv3'...", [&] { QueueClick(f.window, f.window->pSaveAct); });
        f.window->LoadFile(f.Path("other.kv3"));
        QVERIFY(!watch.seen);
        QApplication::setActiveWindow(f.window);
        QTRY_COMPARE(saves, 1);
        QVERIFY(f.window->FinishShowWrite());
        QCOMPARE(QFileInfo(f.window->show.fileName).fileName(), QString("other.kv3"));
        QVERIFY(!qUncompress(f.Bytes("show.kv3")).contains("VXName=\"Kept\""));
    }

    // Between the file's read and the chooser's loop the output goes on:
    // a tick after the file's fixtures are gone, before the chooser shows.
    void importTicksBeforeItsChooser()
    {
        FileFixture f;
        // No tick but the import's own.
        f.window->pTimer->stop();
        QTemporaryDir dir;
        const QString file = OneSceneToImport(dir);
        TickCount clock(f.window, [&f] {
            return f.window->importing && !f.window->show.importScenes.isEmpty() && !QApplication::activeModalWidget();
        });
        const auto restore = qScopeGuard([&f] { SetVXClock(&f.clock); });
        ImportAccepted(*f.window, file);
        QVERIFY2(clock.ticks >= 2, qPrintable(QString::number(clock.ticks)));
        QCOMPARE(f.window->show.pages.last()->scenes.size(), 1);
    }

    // The file's read, the longest part before the chooser, goes on beside
    // the output: the ticks run while the file is parsed. Only the ticks
    // while the parse is held count, not those after it (before the
    // chooser), which a read on the GUI thread would have too.
    void importReadKeepsTheTick()
    {
        FileFixture f;
        // No tick but the import's own.
        f.window->pTimer->stop();
        QTemporaryDir dir;
        const QString file = OneSceneToImport(dir);
        std::atomic<bool> reached{false};
        std::atomic<bool> held{false};
        TickCount clock(f.window, [&held] { return bool(held); });
        const auto restore = qScopeGuard([&f] {
            SetVXClock(&f.clock);
            CVXFile::piecesRead = nullptr;
        });
        // The parse waits for a few ticks (a bounded wait: held, it goes on
        // and the count tells).
        CVXFile::piecesRead = [&clock, &reached, &held](qint64, qint64) {
            if (reached.exchange(true))
                return;
            held = true;
            for (int waited = 0; clock.ticks < 3 && waited < 5000; waited += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            held = false;
        };
        ImportAccepted(*f.window, file);
        QVERIFY(reached);
        QVERIFY2(clock.ticks >= 3, qPrintable(QString::number(clock.ticks)));
        QCOMPARE(f.window->show.pages.last()->scenes.size(), 1);
        QVERIFY(!f.window->loop.busy);
    }

    // A read that fails by an exception on its thread (no memory as the
    // file is unpacked, say) says why on the splash screen; the show stays
    // as it was and the window goes on.
    void importReadFailureSaysWhy_data()
    {
        QTest::addColumn<bool>("noMemory");
        QTest::addColumn<QString>("message");
        QTest::newRow("no memory") << true << "Cannot open 'old.kv2': not enough memory.";
        QTest::newRow("other failure") << false << "Cannot open 'old.kv2': the disk went away.";
    }
    void importReadFailureSaysWhy()
    {
        QFETCH(bool, noMemory);
        QFETCH(QString, message);
        FileFixture f;
        QTemporaryDir dir;
        const QString file = OneSceneToImport(dir);
        const auto restore = qScopeGuard([] { CVXFile::inflateStepped = nullptr; });
        CVXFile::inflateStepped = [noMemory](qint64) {
            if (noMemory)
                throw std::bad_alloc();
            throw std::runtime_error("the disk went away");
        };
        const int scenes = f.window->show.firstPage->scenes.size();
        const int pages = f.window->show.pages.size();
        // A splash screen shown before keeps the last message.
        f.window->ShowSplashScreen("Held");
        f.window->ImportFile(file);
        QCOMPARE(f.window->pSplash->Message(), message);
        f.window->RestoreSplashScreen();
        QCOMPARE(f.window->show.firstPage->scenes.size(), scenes);
        QCOMPARE(f.window->show.pages.size(), pages);
        QVERIFY(!f.window->importing);
        QVERIFY(!f.window->loop.busy);
    }

    // While the import's chooser is open the file's scenes wait on the first
    // page: the page's playing button shows its running time all the same,
    // and it goes on.
    void runningTimeUnderTheImportChooser()
    {
        FileFixture f;
        CShow& show = f.window->show;
        CScene* scene = show.firstPage->AddScene("Plays", false);
        auto* step = new CStep(scene, false, false);
        step->fade = 0;
        step->wait = 100000;
        scene->steps.append(step);
        scene->UpdateLen();
        f.window->UpdateShow();
        f.window->pPagesWnd->SetCurPage(0);
        f.window->resize(1200, 800);
        CPageWnd* view = f.window->pPagesWnd->ShownPageView();
        QVERIFY(view);
        const int i = show.firstPage->scenes.indexOf(scene);
        QTRY_COMPARE(view->butRects.size(), i + 1);
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->butRects[i].center());
        QVERIFY(view->marks.contains(i));
        QTemporaryDir dir;
        const QString file = OneSceneToImport(dir);
        QList<QImage> shown;
        QTimer chooserOpen;
        chooserOpen.setInterval(0);
        connect(&chooserOpen, &QTimer::timeout, f.window, [&] {
            auto* chooser = qobject_cast<CVextorImportDlg*>(QApplication::activeModalWidget());
            if (!chooser)
                return;
            f.window->loop.Tick(1000);
            shown << view->grab(view->middleRects[i]).toImage();
            if (shown.size() == 2) {
                chooserOpen.stop();
                chooser->reject();
            }
        });
        chooserOpen.start();
        f.window->ImportFile(file);
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown[0] != shown[1]);
        // Outside an import the same look sees the time go on.
        const QImage outside = view->grab(view->middleRects[i]).toImage();
        f.window->loop.Tick(1000);
        QVERIFY(view->grab(view->middleRects[i]).toImage() != outside);
    }

    // Waiting for the writes from inside a save's build (a report that comes
    // in its slices) with a save queued returns: the queued save starts
    // once the build is over.
    void finishInsideTheBuildReturns()
    {
        FileFixture f;
        const int slice = CShow::saveSliceMs;
        const auto restore = qScopeGuard([slice] { CShow::saveSliceMs = slice; });
        CShow::saveSliceMs = 0;
        for (int i = 0; i < 4; i++)
            f.window->show.firstPage->AddScene(QString("Scene %1").arg(i), true);
        bool finished = false;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, [&] {
            if (!f.window->buildingSave || finished)
                return;
            QVERIFY(f.window->SaveFile(f.Path("queued.kv3")));
            QCOMPARE(f.window->waitingSaves.size(), 1);
            f.window->FinishShowWrite();
            finished = true;
        });
        timer.start();
        QVERIFY(f.window->SaveFile(f.Path("first.kv3")));
        timer.stop();
        QVERIFY(finished);
        QVERIFY(f.window->FinishShowWrite());
        QVERIFY(f.Bytes("first.kv3").size() > 0);
        QVERIFY(f.Bytes("queued.kv3").size() > 0);
    }

    // A hand-over that comes inside a nested event loop that is neither a
    // dialog's nor a menu's (a drag's) waits for that loop to end too.
    void handOverWaitsForNestedLoops()
    {
        FileFixture f;
        QVERIFY(f.window->SaveFile(f.Path("other.kv3")));
        QVERIFY(f.window->FinishShowWrite());
        f.window->New();
        QVERIFY(f.window->show.untitled);
        QEventLoop outer;
        QEventLoop drag;
        bool loadedInside = true;
        QTimer::singleShot(0, &outer, [&] {
            QTimer::singleShot(0, &drag, [&] {
                f.window->handleMessage(f.Path("other.kv3"));
                loadedInside = !f.window->show.untitled;
                drag.quit();
            });
            drag.exec();
            outer.quit();
        });
        outer.exec();
        QVERIFY(!loadedInside);
        QTRY_COMPARE(QFileInfo(f.window->strCurFile).fileName(), QString("other.kv3"));
        QVERIFY(f.boxes.isEmpty());
    }

    // Save answered to the question of New or Open, and the write fails:
    // the show stays, modified, and the failure is told.
    void failedWriteKeepsTheShow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("new") << "new";
        QTest::newRow("open") << "open";
    }
    void failedWriteKeepsTheShow()
    {
        QFETCH(QString, command);
        FileFixture f;
        f.ModifiedShowBesideAnother();
        QVERIFY(!QTest::currentTestFailed());
        f.button = QMessageBox::Save;
        {
            FileSizeLimit full(16);
            if (command == "new") {
                f.window->pNewAct->trigger();
            } else {
                f.answers << f.Path("other.kv3");
                f.window->pOpenAct->trigger();
            }
            f.window->FinishShowWrite();
        }
        QCoreApplication::processEvents();
        QVERIFY(f.window->show.firstPage->GetScene("Kept"));
        QVERIFY(f.window->showModified);
        QCOMPARE(QFileInfo(f.window->strCurFile).fileName(), QString("show.kv3"));
        QCOMPARE(f.boxes.size(), 2);
        QVERIFY(f.boxes[0].contains("The project has been modified."));
        QVERIFY(f.boxes[1].startsWith("Error: The project could not be saved to '"));
    }

    // A quit by signal drops a plain Save of an untitled show that waited
    // for a write which then failed: it would ask for a name, and nobody
    // may be there to give one. The recovery copy keeps the work.
    void quitDropsUntitledSave()
    {
        FileFixture f;
        QDir(f.dir.path()).mkpath("Projects");
        f.window->show.firstPage->AddScene("Work", true);
        f.window->showModified = true;
        HeldWrites held(200);
        f.answers << f.Path("missing/show.kv3");
        f.window->pSaveAct->trigger();
        QVERIFY(held.entered.tryAcquire(1, 5000));
        f.window->pSaveAct->trigger();
        QCOMPARE(f.choosers.size(), 1);
        f.window->QuitNow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.window.isNull());
        QCOMPARE(f.choosers.size(), 1);
        QVERIFY(f.boxes.isEmpty());
        QVERIFY(QFile::exists(f.Path("Projects/project1-recovered.kv3")));
    }

    // A save's tree is built in slices: between them timers (the tick) run,
    // while user input waits until the tree is whole.
    void saveBuildsInSlices()
    {
        FileFixture f;
        const int slice = CShow::saveSliceMs;
        const auto restore = qScopeGuard([slice] { CShow::saveSliceMs = slice; });
        CShow::saveSliceMs = 0;
        for (int i = 0; i < 4; i++)
            f.window->show.firstPage->AddScene(QString("Scene %1").arg(i), true);
        QLineEdit field;
        field.show();
        QApplication::setActiveWindow(&field);
        field.setFocus();
        QTRY_VERIFY(field.hasFocus());
        int typed = 0;
        bool typedWhileBuilding = false;
        connect(&field, &QLineEdit::textChanged, [&] {
            ++typed;
            typedWhileBuilding = typedWhileBuilding || f.window->buildingSave;
        });
        int passes = 0;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, [&] {
            // Past the passes of the message, inside the build.
            if (!f.window->buildingSave || ++passes != 3)
                return;
            QWindow* handle = field.windowHandle();
            QWindowSystemInterface::handleKeyEvent(handle, QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
            QWindowSystemInterface::handleKeyEvent(handle, QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x");
        });
        // Shown before: showing a window runs every pending event.
        f.window->ShowSplashScreen("Held");
        timer.start();
        QVERIFY(f.window->SaveFile(f.Path("sliced.kv3")));
        timer.stop();
        f.window->RestoreSplashScreen();
        QVERIFY2(passes >= 4, qPrintable(QString::number(passes)));
        QTRY_COMPARE(typed, 1);
        QVERIFY(!typedWhileBuilding);
        QCOMPARE(field.text(), QString("x"));
        QVERIFY(f.window->FinishShowWrite());
        QVERIFY(f.Bytes("sliced.kv3").size() > 0);
    }

    // The time line's cursor and playing flag are written as they stood
    // when the save began, the moment of the scenes written as playing,
    // whatever the ticks between the build's slices do to them.
    void timeLineStateOfTheSaveStart()
    {
        FileFixture f;
        const int slice = CShow::saveSliceMs;
        const auto restore = qScopeGuard([slice] { CShow::saveSliceMs = slice; });
        CShow::saveSliceMs = 0;
        for (int i = 0; i < 4; i++)
            f.window->show.firstPage->AddScene(QString("Scene %1").arg(i), true);
        CTimeLineState& state = f.window->timeLines;
        int takenTime = -1;
        int passes = 0;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, [&] {
            // Past the passes of the message, inside the build.
            if (!f.window->buildingSave || ++passes != 3)
                return;
            takenTime = state.curTime;
            state.curTime += 12345;
            state.playing = true;
        });
        timer.start();
        QVERIFY(f.window->SaveFile(f.Path("timeline.kv3")));
        timer.stop();
        state.playing = false;
        QVERIFY(takenTime >= 0);
        QVERIFY(f.window->FinishShowWrite());
        const QByteArray xml = qUncompress(f.Bytes("timeline.kv3"));
        const QRegularExpressionMatch time = QRegularExpression("VXTLCurTime\\D*(\\d+)").match(xml);
        const QRegularExpressionMatch playing = QRegularExpression("VXTLPlaying\\D*(\\d+)").match(xml);
        QVERIFY2(time.hasMatch() && playing.hasMatch(), xml.left(2000).constData());
        QCOMPARE(time.captured(1).toInt(), takenTime);
        QCOMPARE(playing.captured(1), QString("0"));
    }

    // The save's message is painted with the events of that moment: a tick
    // that falls due then runs and sends its frame, before the save returns.
    void saveMessageKeepsTheTick()
    {
        NodeFixture f;
        f.SaveShow("show.kv3");
        f.WriteSettings(false, QString(), f.WindowAddress());
        OwnedWindow window(new Tavrex(f.Path("show.kv3")));
        f.ShowWindow(window.get());
        QCOMPARE(f.NextLevels(window.get()).size(), 512);
        while (f.node.hasPendingDatagrams())
            f.node.receiveDatagram();
        QThread::msleep(2 * CMainLoop::TickMs);
        QVERIFY(window->SaveFile(f.Path("again.kv3")));
        // Read without running the event loop: only what the save sent.
        int frames = 0;
        while (f.node.hasPendingDatagrams())
            frames += f.node.receiveDatagram().data().size() == 530;
        QVERIFY(frames > 0);
        QVERIFY(window->FinishShowWrite());
    }

    // A quit waits for the write in flight before it looks at the modified
    // flag: a write that fails leaves the show modified, so the close button
    // asks (Cancel keeps the window) and a signal writes the recovery copy.
    void quitWaitsForTheWrite_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("close") << false;
        QTest::newRow("signal") << true;
    }
    void quitWaitsForTheWrite()
    {
        QFETCH(bool, bySignal);
        FileFixture f;
        QDir(f.dir.path()).mkpath("Projects");
        f.window->showModified = true;
        HeldWrites held(200);
        QVERIFY(f.window->SaveFile(f.Path("missing/show.kv3")));
        if (bySignal)
            f.window->QuitNow();
        else
            f.Key(Qt::Key_W);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.window.isNull(), bySignal);
        if (bySignal) {
            // Nobody may be there to answer a box.
            QVERIFY(f.boxes.isEmpty());
            QVERIFY(QFile::exists(f.Path("Projects/project1-recovered.kv3")));
        } else {
            QCOMPARE(f.boxes.size(), 2);
            QVERIFY(f.boxes[0].startsWith("Error: The project could not be saved to '"));
            QVERIFY(f.boxes[1].contains("The project has been modified."));
            QVERIFY(f.window->showModified);
        }
    }

    // A save that cannot be written warns with the reason and keeps the name
    // and the modified flag; the file saved before stays as it was.
    void failedSaveKeepsNameAndFlag()
    {
        FileFixture f;
        f.answers << f.Path("good.kv3");
        f.Key(Qt::Key_S);
        const QByteArray saved = f.Bytes("good.kv3");
        QVERIFY(!saved.isEmpty());
        const QString name = f.window->strCurFile;
        f.window->showModified = true;
        f.answers << f.Path("missing/other.kv3");
        f.Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f.boxes.size(), 1);
        QVERIFY(f.boxes[0].startsWith("Error: The project could not be saved to '"));
        QVERIFY(f.boxes[0].contains("other.kv3"));
        QCOMPARE(f.window->strCurFile, name);
        QVERIFY(f.window->showModified);
        QVERIFY(!f.window->loop.busy);
        QCOMPARE(f.Bytes("good.kv3"), saved);
    }

    // Closing a modified show: Cancel, or Save whose Save As is cancelled or
    // cannot write, keeps the window and its output; Discard closes.
    void saveQuestionOnClose_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("saveAs");
        QTest::addColumn<bool>("closes");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << QString() << false;
        QTest::newRow("save, chooser cancelled") << int(QMessageBox::Save) << QString() << false;
        QTest::newRow("save, cannot write") << int(QMessageBox::Save) << QString("missing/x.kv3") << false;
        QTest::newRow("save") << int(QMessageBox::Save) << QString("x.kv3") << true;
        QTest::newRow("discard") << int(QMessageBox::Discard) << QString() << true;
    }
    void saveQuestionOnClose()
    {
        QFETCH(int, button);
        QFETCH(QString, saveAs);
        QFETCH(bool, closes);
        FileFixture f;
        f.button = button;
        if (!saveAs.isEmpty())
            f.answers << f.Path(saveAs);
        f.window->showModified = true;
        f.window->loop.dmxOn = true;
        f.Key(Qt::Key_W);
        QCOMPARE(f.boxes.value(0), QString("Marlo DMX 1024: The project has been modified. Do you want to save your changes?"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(f.window.isNull(), closes);
        if (!closes) {
            QVERIFY(f.window->isVisible());
            QVERIFY(f.window->loop.dmxOn);
            QVERIFY(f.window->showModified);
        }
        QCOMPARE(QFile::exists(f.Path("x.kv3")), saveAs == "x.kv3");
    }

    // Cancel in the question of New or Open keeps the show; opening the
    // show that is open only raises its window, without a question.
    void questionBeforeNewAndOpen()
    {
        FileFixture f;
        f.answers << f.Path("mine.kv3");
        f.Key(Qt::Key_S);
        f.window->showModified = true;
        f.Key(Qt::Key_N);
        QCOMPARE(f.boxes.size(), 1);
        QCOMPARE(f.Title(), QString("Marlo DMX 1024 - mine.kv3"));
        f.answers << f.Path("mine.kv3");
        f.Key(Qt::Key_O);
        QCOMPARE(f.boxes.size(), 1);
        QVERIFY(f.window->showModified);
        QCOMPARE(Tavrex::FindMainWindow(f.Path("mine.kv3")), f.window.data());
        QVERIFY(!Tavrex::FindMainWindow(f.Path("other.kv3")));
    }
};
TAVREX_TEST(TestFileCommands)
#include "tst_filecommands.moc"
