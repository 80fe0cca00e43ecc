// Checks the UI text tables: encoding, separators, line counts and that every
// translated line keeps the placeholders of its English line.
// Usage: checktexts <folder holding the .trad files>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextCodec>
#include <QTextStream>

#include <cstdio>

namespace {

// English must match this count exactly, while a translation may have fewer lines but not more.
const int kEnglishLines = 503;
const int kLanguages = 13;

const char* const kTranslations[] = {
    "french", "german", "dutch", "spanish", "italian", "brazilian",
    "czech", "polish", "simpchinese", "tradchinese", "korean", "japanese"};

// Checks carry on after a failure, so one run reports as many problems as it can; main turns a
// nonzero count into exit status 1.
int g_errors = 0;

// A negative line leaves the number out, for problems of the whole file. Otherwise it is the
// zero-based index into the table, so the first line prints as 0.
void Fail(QString const& file, int line, QString const& what)
{
    ++g_errors;
    // The text in `what` may quote a table line holding %1, so it is substituted last: an earlier
    // place in the chain would let a later arg() fill that marker.
    QString msg = line >= 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(what)
                            : QStringLiteral("%1: %2").arg(file, what);
    std::fprintf(stderr, "%s\n", qPrintable(msg));
}

// The codec passes unpaired surrogates through, so they are looked for here.
bool HasLoneSurrogate(QString const& text)
{
    for (int i = 0; i < text.size(); ++i) {
        QChar const c = text.at(i);
        // A high surrogate followed by a low one is stepped over as a pair: D83D DE00 passes, DE00
        // D83D fails at index 0. A high one ending the text fails the bounds test and is caught
        // below.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// Reads a table and returns its lines; false when the file is unusable.
bool ReadTable(QString const& path, QStringList& lines)
{
    QString const name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(name, -1, QStringLiteral("cannot open"));
        return false;
    }
    QByteArray const data = file.readAll();
    // The size test comes first because it guards both indexes; the casts matter where char is
    // signed, since 0xFF would read as -1.
    if (data.size() < 2 || uchar(data[0]) != 0xFF || uchar(data[1]) != 0xFE) {
        Fail(name, -1, QStringLiteral("no UTF-16LE byte-order mark"));
        return false;
    }
    if (data.size() % 2 != 0) {
        Fail(name, -1, QStringLiteral("odd byte count"));
        return false;
    }
    QTextCodec* codec = QTextCodec::codecForName("UTF-16LE");
    // The mark is already checked and skipped by the offset of 2 below, so the codec must not look
    // for one.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    QString const text = codec->toUnicode(data.constData() + 2, data.size() - 2, &state);
    if (state.invalidChars != 0 || state.remainingChars != 0 || HasLoneSurrogate(text)) {
        Fail(name, -1, QStringLiteral("invalid UTF-16LE"));
        return false;
    }
    // A file holding only the mark gets here; split would turn it into one empty line.
    if (text.isEmpty()) {
        Fail(name, -1, QStringLiteral("empty table"));
        return false;
    }
    // Empty parts are kept, so an index means the same text in every table; main pairs lines by
    // it.
    lines = text.split(QStringLiteral("\r\n"));
    bool ok = true;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(QLatin1Char('\r')) || lines[i].contains(QLatin1Char('\n'))) {
            Fail(name, i, QStringLiteral("lone CR or LF (lines must be separated by CR LF)"));
            ok = false;
        }
    }
    if (text.endsWith(QStringLiteral("\r\n"))) {
        Fail(name, -1, QStringLiteral("separator after the last line"));
        ok = false;
    }
    // After a separator problem `lines` is filled although the result is false, and both callers
    // then ignore it.
    return ok;
}

// A table that must hold exactly `count` lines, none empty (English, the language names).
QStringList ReadComplete(QDir const& dir, QString const& name, int count)
{
    QStringList lines;
    if (!ReadTable(dir.filePath(name), lines))
        return QStringList();
    if (lines.size() != count)
        Fail(name, -1, QStringLiteral("%1 lines instead of %2").arg(lines.size()).arg(count));
    // Blanks alone count as empty here, unlike in main, where only a zero-length translated line
    // is skipped.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed().isEmpty())
            Fail(name, i, QStringLiteral("empty line"));
    return lines;
}

// As a set, order and repeats don't matter: "%2 of %1" matches "%1: %2, %1". Only one digit is
// read, so "%10" counts as 1.
QSet<QChar> Placeholders(QString const& s)
{
    static QRegularExpression const re(QStringLiteral("%([1-9])"));
    QSet<QChar> result;
    auto it = re.globalMatch(s);
    while (it.hasNext())
        result.insert(it.next().captured(1).at(0));
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: checktexts <folder>\n");
        return 2;
    }
    QDir const dir(QString::fromLocal8Bit(argv[1]));

    QStringList const english = ReadComplete(dir, QStringLiteral("english.trad"), kEnglishLines);
    ReadComplete(dir, QStringLiteral("languages.trad"), kLanguages);

    for (char const* lang : kTranslations) {
        QString const name = QString::fromLatin1(lang) + QStringLiteral(".trad");
        QStringList lines;
        if (!ReadTable(dir.filePath(name), lines))
            continue;
        if (lines.size() > kEnglishLines)
            Fail(name, -1, QStringLiteral("%1 lines, more than English").arg(lines.size()));
        // The second bound also covers an English table that is short or, when unusable, empty:
        // nothing is compared then.
        for (int i = 0; i < lines.size() && i < english.size(); ++i) {
            if (lines[i].isEmpty())
                continue; // falls back to English
            if (Placeholders(lines[i]) != Placeholders(english[i]))
                Fail(name, i, QStringLiteral("placeholders differ from English: \"%1\"").arg(lines[i]));
        }
    }

    if (g_errors != 0) {
        std::fprintf(stderr, "%d problem(s) in the text tables\n", g_errors);
        return 1;
    }
    std::printf("text tables OK\n");
    return 0;
}
