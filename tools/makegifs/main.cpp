// Writes the matrix GIF effect editor's ready-made animations into
// data/System/Effects/<folder>/, from which the working folder gets them.
// Every picture is computed from fixed numbers, so the output is the same on
// every run; rerun after changing a drawing and commit the output:
//   build/tools/makegifs/makegifs <source root>
#include "GifWriter.h"
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Draws a fixed list of looping animations and saves each as a GIF. main goes through the entries
// of Animations, calls each one's drawing with the phases 0, 1/24 and so on up to 23/24, each time
// on a fresh black image, and passes the frames to GifWriter::Encode. A drawing sets pixels itself
// or through Polar, or paints shapes through Paint. Nothing is kept between frames: a picture
// follows from its phase alone, and the particle drawings restart their number sequence from the
// same seed in each frame.
const int kSize = 48;
const int kFrames = 24;
// GIF counts delays in hundredths of a second, so 80 ms is a whole 8 of them; 24 frames make a
// loop of 1.92 seconds.
const int kFrameMs = 80;
const double kPi = 3.14159265358979323846;

// A phase 0..1 over the loop: every drawing is periodic in it.
using Drawing = std::function<void(QImage&, double)>;

struct Animation {
    const char* folder;
    const char* name;
    Drawing draw;
};

// A fixed sequence of numbers in 0..1 (a linear congruential generator).
class Numbers {
public:
    explicit Numbers(quint32 seed) : m_state(seed) {}
    double Next()
    {
        // Unsigned arithmetic wraps at 2^32, which serves as the generator's modulus.
        m_state = m_state * 1664525u + 1013904223u;
        // The upper 24 bits over 2^24 give 0 or more but always less than 1, so 1 + int(Next() *
        // 2) can be 1 or 2, not 3.
        return double(m_state >> 8) / double(1u << 24);
    }

private:
    quint32 m_state;
};

double Wave(double x)
{
    return 0.5 + 0.5 * std::sin(x);
}

QRgb Hue(double h, double value = 1.0, double saturation = 1.0)
{
    // Keeps only the fraction, so callers may let a hue run past either end: -0.2 becomes 0.8.
    // fromHsvF accepts only 0 to 1.
    h -= std::floor(h);
    return QColor::fromHsvF(h, saturation, qBound(0.0, value, 1.0)).rgb();
}

// Every pixel from its position relative to the centre: radius and angle.
void Polar(QImage& image, std::function<QRgb(double, double)> const& colour)
{
    // The centre is 23.5, between pixels 23 and 24, so no pixel has radius 0, where the angle
    // would be undefined.
    const double c = (kSize - 1) / 2.0;
    for (int y = 0; y < kSize; y++)
        for (int x = 0; x < kSize; x++)
            image.setPixel(x, y, colour(std::hypot(x - c, y - c), std::atan2(y - c, x - c)));
}

void Paint(QImage& image, std::function<void(QPainter&)> const& paint)
{
    // The painter is destroyed on return, so the image is free for other use after Paint.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
}

// A line drawn glowing: wide and faint, then narrow and bright.
void Glow(QPainter& p, QPainterPath const& path, QColor colour)
{
    // With a brush set, drawPath would also fill the shape.
    p.setBrush(Qt::NoBrush);
    for (auto const& layer : {std::make_pair(7.0, 50), std::make_pair(4.0, 110), std::make_pair(1.6, 255)}) {
        // Only the narrow core is lightened. The alpha is set last, on the copy, so each layer
        // starts again from the plain colour.
        QColor c = layer.second == 255 ? colour.lighter(150) : colour;
        c.setAlpha(layer.second);
        p.setPen(QPen(c, layer.first, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
}

void Spiral(QImage& image, double t, int arms, double twist, double hueFrom, double hueSpan)
{
    Polar(image, [=](double r, double a) {
        // The angle jumps by 2 pi left of the centre, and a whole number of arms hides that seam.
        // One loop shifts the phase by 2 pi, which turns the spiral by one arm's spacing: half a
        // turn for two arms.
        const double v = Wave(arms * a + r * twist - 2 * kPi * t);
        const double fade = qMin(1.0, r / 4.0);
        return Hue(hueFrom + hueSpan * v, v * v * fade);
    });
}

void Particles(QImage& image, double t, quint32 seed, int count, std::function<void(QPainter&, Numbers&, double)> one)
{
    Paint(image, [&](QPainter& p) {
        // Seeded anew per frame, so particle i gets the same numbers in each. This holds only
        // while `one` calls Next() equally often whatever t is; otherwise the later particles
        // would jump about.
        Numbers n(seed);
        for (int i = 0; i < count; i++)
            one(p, n, t);
    });
}

void Dot(QPainter& p, QPointF at, double radius, QColor colour)
{
    QRadialGradient g(at, radius);
    g.setColorAt(0, colour);
    colour.setAlpha(0);
    // Fades to full transparency exactly at the ellipse's rim, so the dot has no hard edge.
    g.setColorAt(1, colour);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(at, radius, radius);
}

QList<Animation> Animations()
{
    QList<Animation> list;
    list << Animation{"Particles", "Sparks", [](QImage& image, double t) {
        Particles(image, t, 7, 36, [](QPainter& p, Numbers& n, double t) {
            const double angle = n.Next() * 2 * kPi, speed = 10 + n.Next() * 18, start = n.Next();
            // Each spark lives one loop, starting at its own time.
            const double age = std::fmod(t + start, 1.0);
            // A spark ends 10 to 28 pixels from the centre, the fastest ones beyond the edge. Its
            // brightness falls to almost 0 by then, which hides the jump back to the centre.
            const QPointF at(kSize / 2.0 + std::cos(angle) * speed * age, kSize / 2.0 + std::sin(angle) * speed * age);
            Dot(p, at, 2.5, QColor::fromHsvF(0.08 + 0.06 * n.Next(), 0.8, 1.0 - age));
        });
    }};
    list << Animation{"Particles", "Snow", [](QImage& image, double t) {
        Particles(image, t, 11, 30, [](QPainter& p, Numbers& n, double t) {
            // Whole laps bring each flake back to its start when t reaches 1.
            const double x = n.Next() * kSize, start = n.Next(), laps = 1 + int(n.Next() * 2);
            // y runs from -3 to 51, so a flake of radius 2 is out of sight at both ends when it
            // wraps round.
            const double y = std::fmod(start + t * laps, 1.0) * (kSize + 6) - 3;
            Dot(p, QPointF(x + 2 * std::sin(2 * kPi * (t + start)), y), 2.0, QColor(230, 240, 255));
        });
    }};
    list << Animation{"Particles", "Fireflies", [](QImage& image, double t) {
        Particles(image, t, 23, 18, [](QPainter& p, Numbers& n, double t) {
            const double x = 4 + n.Next() * (kSize - 8), y = 4 + n.Next() * (kSize - 8), phase = n.Next();
            const double glow = Wave(2 * kPi * (t + phase));
            // The vertical swing is twice as fast as the horizontal one, which makes the path a
            // figure of eight.
            Dot(p, QPointF(x + 3 * std::cos(2 * kPi * (t + phase)), y + 3 * std::sin(4 * kPi * (t + phase))), 3.5,
                QColor::fromHsvF(0.22, 0.7, glow));
        });
    }};

    list << Animation{"Spirals", "Spiral (1)", [](QImage& image, double t) { Spiral(image, t, 2, 0.35, 0.0, 0.15); }};
    // The negative twist winds the arms the other way, and a hue span of 1 takes in the whole
    // colour circle.
    list << Animation{"Spirals", "Spiral (2)", [](QImage& image, double t) { Spiral(image, t, 3, -0.25, 0.0, 1.0); }};
    list << Animation{"Spirals", "Spiral (3)", [](QImage& image, double t) { Spiral(image, t, 4, 0.3, 0.55, 0.2); }};

    list << Animation{"Anim", "Bouncing Ball", [](QImage& image, double t) {
        Paint(image, [t](QPainter& p) {
            const double x = 8 + (kSize - 16) * (0.5 - 0.5 * std::cos(2 * kPi * t));
            // The sine's absolute value gives two bounces per loop, while x goes across and back
            // once. The centre stays within 8 to 40, so the ball of radius 6 never touches the
            // border.
            const double y = kSize - 8 - (kSize - 16) * std::fabs(std::sin(2 * kPi * t));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromHsvF(t, 0.9, 1.0));
            p.drawEllipse(QPointF(x, y), 6, 6);
        });
    }};
    list << Animation{"Anim", "Rings", [](QImage& image, double t) {
        Polar(image, [t](double r, double) {
            // Three whole periods per loop move the rings outwards; they lie 2 pi / 0.8, about 7.9
            // pixels, apart.
            const double v = Wave(r * 0.8 - 2 * kPi * t * 3);
            return Hue(0.75 - r / 60.0, v * v);
        });
    }};
    list << Animation{"Anim", "Scanner", [](QImage& image, double t) {
        const double bar = (kSize - 1) * (0.5 - 0.5 * std::cos(2 * kPi * t));
        for (int y = 0; y < kSize; y++)
            for (int x = 0; x < kSize; x++) {
                const double d = std::fabs(x - bar);
                // The bar is a pale core with a red glow. The glow's formula gives 1 at distance
                // 1, so it joins the core without a step, and about 0.17 at distance 4.
                image.setPixel(x, y, Hue(0.0, d < 1 ? 1.0 : 3.0 / (d * d + 2.0), d < 1 ? 0.3 : 1.0));
            }
    }};

    list << Animation{"Neon", "Neon Circle", [](QImage& image, double t) {
        Paint(image, [t](QPainter& p) {
            QPainterPath path;
            path.addEllipse(QPointF(kSize / 2.0, kSize / 2.0), 14 + 4 * std::sin(2 * kPi * t), 14 + 4 * std::sin(2 * kPi * t));
            Glow(p, path, QColor::fromHsvF(std::fmod(0.9 + t, 1.0), 1.0, 1.0));
        });
    }};
    list << Animation{"Neon", "Neon Star", [](QImage& image, double t) {
        Paint(image, [t](QPainter& p) {
            QPainterPath path;
            // Eleven points for ten corners: the last falls on the first and closes the outline.
            for (int i = 0; i <= 10; i++) {
                // Even corners are tips, odd ones notches. The star turns by only a fifth per
                // loop, which looks the same as a full turn because it has five tips.
                const double a = 2 * kPi * (i / 10.0 + t / 5.0) - kPi / 2, r = i % 2 ? 8 : 19;
                const QPointF at(kSize / 2.0 + r * std::cos(a), kSize / 2.0 + r * std::sin(a));
                i ? path.lineTo(at) : path.moveTo(at);
            }
            Glow(p, path, QColor::fromHsvF(0.14, 1.0, 0.6 + 0.4 * Wave(4 * kPi * t)));
        });
    }};
    list << Animation{"Neon", "Neon Waves", [](QImage& image, double t) {
        Paint(image, [t](QPainter& p) {
            for (int line = 0; line < 3; line++) {
                QPainterPath path;
                // Starts and stops two pixels outside the picture, so no line end shows.
                for (int x = -2; x <= kSize + 2; x++) {
                    const QPointF at(x, 12 + line * 12 + 5 * std::sin(x / 6.0 + 2 * kPi * t + line));
                    x > -2 ? path.lineTo(at) : path.moveTo(at);
                }
                Glow(p, path, QColor::fromHsvF(0.5 + line * 0.15, 1.0, 1.0));
            }
        });
    }};

    list << Animation{"Others", "Fire", [](QImage& image, double t) {
        for (int y = 0; y < kSize; y++)
            for (int x = 0; x < kSize; x++) {
                const double h = double(kSize - y) / kSize;
                const double flicker = Wave(x * 0.7 + 2 * kPi * t * 2) * Wave(x * 0.3 - y * 0.4 + 2 * kPi * t * 3);
                // With no flicker the bottom row gets about 0.97. The top row, where h is 1, gets
                // at most -0.1 before clamping and so stays black.
                const double heat = qBound(0.0, 1.2 - h * 1.6 + 0.5 * flicker - 0.2, 1.0);
                image.setPixel(x, y, Hue(heat * 0.15, heat * 1.2));
            }
    }};
    list << Animation{"Others", "Plasma", [](QImage& image, double t) {
        const double w = 2 * kPi * t;
        for (int y = 0; y < kSize; y++)
            for (int x = 0; x < kSize; x++) {
                // The sum lies within -3 to 3, so v / 6 spans one colour circle; adding t shifts
                // it by one full turn per loop.
                const double v = std::sin(x / 7.0 + w) + std::sin(y / 5.0 - w) + std::sin((x + y) / 9.0 + 2 * w);
                image.setPixel(x, y, Hue(v / 6.0 + t));
            }
    }};
    list << Animation{"Others", "Checker", [](QImage& image, double t) {
        // The pattern repeats every 16 pixels, so shifts 0 to 15 close the loop; some neighbouring
        // frames share a shift.
        const int shift = int(t * 16);
        for (int y = 0; y < kSize; y++)
            for (int x = 0; x < kSize; x++) {
                const bool on = (((x + shift) / 8) + (y / 8)) % 2;
                image.setPixel(x, y, on ? Hue(t) : qRgb(0, 0, 0));
            }
    }};
    return list;
}
}

int main(int argc, char** argv)
{
    // Must come before the application object, which loads the platform plugin. Offscreen needs no
    // display; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application is built because Qt takes its own options out of argc.
    if (argc != 2) {
        fprintf(stderr, "usage: makegifs <source root>\n");
        return 2;
    }
    const QDir effects(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/data/System/Effects"));
    bool ok = true;
    for (Animation const& a : Animations()) {
        QList<QImage> frames;
        for (int i = 0; i < kFrames; i++) {
            QImage frame(kSize, kSize, QImage::Format_RGB32);
            // A new QImage is uninitialised, and the painted drawings cover only part of it.
            frame.fill(Qt::black);
            // The phase stops short of 1, which would repeat frame 0 and make the loop stutter.
            a.draw(frame, double(i) / kFrames);
            frames << frame;
        }
        const QString folder = QString::fromLatin1(a.folder);
        const QString path = effects.filePath(folder + QLatin1Char('/') + QString::fromLatin1(a.name) + QStringLiteral(".gif"));
        const QByteArray gif = GifWriter::Encode(frames, kFrameMs);
        QFile file(path);
        // The order matters: the folder must exist before the open, and an empty result is caught
        // before Truncate could wipe an existing file. After a failure the remaining animations
        // are still tried, and the exit code is 1.
        if (!effects.mkpath(folder) || gif.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(gif) != gif.size()) {
            fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
