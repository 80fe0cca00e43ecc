#include "TestRegistry.h"
#include "base/VXFonts.h"
#include "base/widgets/VXApplicationFont.h"
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestApplicationFont : public QObject {
    Q_OBJECT
private slots:
    // A desktop theme may give buttons or labels their own font; the
    // program's font replaces those too.
    void replacesClassFonts()
    {
        const QFont themes(QStringLiteral("DejaVu Serif"), 17);
        QApplication::setFont(themes, "QPushButton");
        QApplication::setFont(themes, "QLabel");
        VXSetApplicationFont();
        QPushButton button("Apply");
        QLabel label("Name");
        QCOMPARE(button.font(), VXApplicationFont());
        QCOMPARE(label.font(), VXApplicationFont());
        QCOMPARE(QApplication::font("QPushButton"), VXApplicationFont());
    }
};
TAVREX_TEST(TestApplicationFont)
#include "tst_applicationfont.moc"
