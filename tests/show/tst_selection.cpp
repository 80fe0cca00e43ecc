#include "TestRegistry.h"
#include "show/FixtureProfile.h"
#include "show/Selection.h"
#include <QTest>
#include <memory>
#include <vector>

namespace {
// A profile's analysis flags by letter: c colour, m master colour, p pan/tilt,
// q master pan/tilt, d dimmer, e master dimmer, y CMY, w white, s 16-bit pan/tilt.
std::unique_ptr<CFixtureProfile> Profile(QString const& letters)
{
    auto p = std::make_unique<CFixtureProfile>();
    p->hasColor = letters.contains('c');
    p->hasMasterColor = letters.contains('m');
    p->hasPanTilt = letters.contains('p');
    p->hasMasterPanTilt = letters.contains('q');
    p->hasDimmer = letters.contains('d');
    p->hasMasterDimmer = letters.contains('e');
    p->isCMY = letters.contains('y');
    p->hasW = letters.contains('w');
    p->is16BitPanTilt = letters.contains('s');
    return p;
}

// The thirteen flags in declaration order, as 0/1 in groups of four.
QString Flags(CSelection const& s)
{
    const bool f[] = {s.isAllColor, s.isAllMasterColor, s.isAllPanTilt, s.isAllMasterPanTilt, s.hasColor,
        s.hasMasterColor, s.hasPanTilt, s.hasMasterPanTilt, s.hasDimmer, s.hasMasterDimmer, s.isCMY, s.hasW,
        s.is16BitPanTilt};
    QString out;
    for (size_t i = 0; i < std::size(f); i++)
        out += QString(i && i % 4 == 0 ? " " : "") + (f[i] ? '1' : '0');
    return out;
}
}

class TestSelection : public QObject {
    Q_OBJECT
private slots:
    void flags_data()
    {
        QTest::addColumn<QStringList>("profiles");
        // all: colour, master colour, pan/tilt, master pan/tilt | colour, master colour,
        // pan/tilt, master pan/tilt | dimmer, master dimmer, CMY, white | 16-bit
        QTest::addColumn<QString>("flags");
        QTest::newRow("none") << QStringList{} << "1111 0000 0010 0";
        QTest::newRow("one bare") << QStringList{""} << "0000 0000 0000 0";
        QTest::newRow("one master colour only") << QStringList{"m"} << "0100 0100 0000 0";
        QTest::newRow("one RGBW, master, dimmer") << QStringList{"cmdw"} << "1100 1100 1001 0";
        QTest::newRow("one CMY head, 16-bit") << QStringList{"cypqs"} << "1011 1011 0010 1";
        QTest::newRow("one white without colour") << QStringList{"w"} << "0000 0000 0001 0";
        QTest::newRow("RGB master, RGB") << QStringList{"cm", "c"} << "1000 1000 0000 0";
        QTest::newRow("RGB, RGB master") << QStringList{"c", "cm"} << "1000 1100 0000 0";
        // Only profiles with colour judge CMY and white; only pan/tilt ones judge 16-bit.
        QTest::newRow("CMY, head") << QStringList{"cy", "pqsw"} << "0000 1011 0010 1";
        QTest::newRow("CMY, RGBW") << QStringList{"cy", "cwe"} << "1000 1000 0101 0";
        QTest::newRow("master colour only, RGB") << QStringList{"m", "c"} << "0000 1000 0000 0";
        QTest::newRow("dimmer, master dimmer") << QStringList{"d", "e"} << "0000 0000 1110 0";
    }

    void flags()
    {
        QFETCH(QStringList, profiles);
        QFETCH(QString, flags);
        std::vector<std::unique_ptr<CFixtureProfile>> owned;
        CSelection s;
        s.isAllColor = s.hasColor = s.hasW = true; // stale flags of an earlier selection
        for (QString const& letters : profiles) {
            owned.push_back(Profile(letters));
            s.profiles.append(owned.back().get());
        }
        s.UpdateSelection();
        QCOMPARE(Flags(s), flags);
        QCOMPARE(s.profiles.size(), profiles.size());
    }
};

TAVREX_TEST(TestSelection)
#include "tst_selection.moc"
