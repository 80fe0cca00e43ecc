#include "TestRegistry.h"
#include "bench/DemoShow.h"
#include <QTemporaryDir>
#include <QTest>

class TestDemoShow : public QObject {
    Q_OBJECT
private slots:
    // The demo show written for the README opens with a fixture view whose
    // scene holds every matrix cell and every fixture.
    void sceneHoldsItems()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("demo.kv3");
        QVERIFY(SaveDemoShow(path));
        BenchShow bench(CIniFile().nbUniverses);
        QVERIFY(pShow->Open(path));
        const QRect scene = pShow->globalGroup->sceneRect;
        QVERIFY(scene.isValid());
        QVERIFY(!pShow->globalGroup->matrices.isEmpty());
        for (CMatrix* m : pShow->globalGroup->matrices) {
            for (QRect const* cell : m->cells)
                QVERIFY2(scene.contains(*cell), qPrintable(QString("cell at %1, %2").arg(cell->x()).arg(cell->y())));
            QCOMPARE(m->cells.size(), m->columns * m->rows);
        }
        for (CFixture* fixture : pShow->globalGroup->fixtures)
            QVERIFY(scene.contains(fixture->GetIniPos(0)));
    }
};
TAVREX_TEST(TestDemoShow)
#include "tst_demoshow.moc"
