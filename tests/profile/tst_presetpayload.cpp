/*
 * Checks the byte form of CPresetPayload: a payload is written, read back from raw bytes and from
 * mime data, and compared field by field. The second slot feeds Read cut, short, misnamed and null
 * input and expects false, with the target left as it was. The colours are also pinned as raw
 * bytes, so a change of their layout fails here even when Write and Read still agree with each
 * other.
 */
#include "TestRegistry.h"
#include "ui/profile/PresetPayload.h"
#include <QMimeData>
#include <QTest>

class TestPresetPayload : public QObject {
    Q_OBJECT
private slots:
    // Colours travel as signed ARGB values: red is negative as a qint32.
    void roundTrip()
    {
        CPresetPayload out;
        QPixmap picture(20, 10);
        picture.fill(Qt::blue);
        out.picture = picture;
        out.type = 2;
        out.name = "Half color";
        out.iconPath = "System/Gobos/Classic/a.png";
        out.effectType = -2;
        out.colors[0] = CPresetPayload::ToValue(Qt::red);
        out.colors[2] = CPresetPayload::ToValue(QColor(1, 2, 3));
        QVERIFY(out.colors[0] < 0);

        const QByteArray data = out.Write();
        // The four colours close the stream, big-endian.
        QCOMPARE(data.right(16).toHex(), QByteArray("ffff000000000000ff01020300000000"));

        CPresetPayload in;
        QVERIFY(in.Read(data));
        QCOMPARE(in.picture.size(), QSize(20, 10));
        QCOMPARE(in.picture.toImage().pixelColor(5, 5), QColor(Qt::blue));
        QCOMPARE(in.type, 2);
        QCOMPARE(in.name, out.name);
        QCOMPARE(in.iconPath, out.iconPath);
        QCOMPARE(in.effectType, -2);
        QCOMPARE(CPresetPayload::FromValue(in.colors[0]), QColor(Qt::red));
        QCOMPARE(in.colors[1], 0);
        QCOMPARE(CPresetPayload::FromValue(in.colors[2]), QColor(1, 2, 3));
        QCOMPARE(in.colors[3], 0);

        QMimeData mime;
        mime.setData(CPresetPayload::mimeType, data);
        CPresetPayload fromMime;
        QVERIFY(fromMime.Read(&mime));
        QCOMPARE(fromMime.name, out.name);
    }

    // A drop from elsewhere may carry anything under the name: refused, unchanged.
    void damagedPayloadIsRefused()
    {
        CPresetPayload out = CPresetPayload::ColorPreset(Qt::green);
        const QByteArray data = out.Write();
        CPresetPayload in;
        in.name = "kept";
        // Two bytes short ends inside the fourth colour, long after the name was read, so Read may
        // store its fields only once the whole stream has proved good.
        QVERIFY(!in.Read(data.left(data.size() - 2)));
        QVERIFY(!in.Read(QByteArray("\x00\x00", 2)));
        QCOMPARE(in.name, QString("kept"));

        QMimeData other;
        other.setData("image/vx-profile", data);
        QVERIFY(!in.Read(&other));
        // A null mime pointer is a legal argument and counts as a refusal.
        QVERIFY(!in.Read(static_cast<QMimeData const*>(nullptr)));
    }
};

TAVREX_TEST(TestPresetPayload)
#include "tst_presetpayload.moc"
