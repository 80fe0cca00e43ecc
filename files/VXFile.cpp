#include "VXFile.h"
#include "base/UserFile.h"
#include "base/VXTranslate.h"
#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <charconv>
#include <QFileInfo>
#include <QSaveFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <zlib.h>

namespace {

const QString BadFormat = QStringLiteral("Bad file format.");

// A text of the tables, or its English where none is loaded (tools,
// tests): a refusal is never empty. The tables are the GUI thread's (a
// change of language reloads them); a save's writer thread says English.
QString Said(int line, const char* english)
{
    const QCoreApplication* app = QCoreApplication::instance();
    const QString word = app && QThread::currentThread() == app->thread() ? CVXTranslate::GetVXWord(line) : QString();
    return word.isEmpty() ? QString::fromUtf8(english) : word;
}

// A read that a quit stopped: nobody is told why, the text only has to be there.
const QString Stopped = QStringLiteral("Stopped by the quit.");

// Whether a read that may be stopped should stop now.
bool Stopping(bool stoppable)
{
    return stoppable && CVXFile::quitting;
}

// Storage type 1 adds this to every byte.
const int ByteOffset = 77;

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Non-digits are skipped; an odd number of digits cannot come from a byte
// string and is refused rather than guessed at.
bool FromHex(QByteArray const& text, QByteArray& bytes)
{
    bytes.resize(text.size() / 2);
    int n = 0;
    int high = -1;
    for (char c : text) {
        const int d = HexDigit(c);
        if (d < 0)
            continue;
        if (high < 0) {
            high = d;
        } else {
            bytes[n++] = char(high << 4 | d);
            high = -1;
        }
    }
    bytes.resize(n);
    return high < 0;
}

template <typename Flag>
void WriteFlags(const Flag* flags, QString& text, int n)
{
    text.resize(std::max(n, 0));
    for (int i = 0; i < n; i++)
        text[i] = flags[i] ? QLatin1Char('1') : QLatin1Char('0');
}

template <typename Flag>
void ReadFlags(Flag* flags, QString const& text)
{
    const int n = std::min(int(text.size()), CVXFile::UniverseChannels);
    for (int i = 0; i < n; i++)
        flags[i] = text[i] == QLatin1Char('1');
}

bool StartsWith(QChar const* p, QChar const* end, QLatin1String prefix)
{
    const int n = prefix.size();
    if (end - p < n)
        return false;
    for (int i = 0; i < n; i++)
        if (p[i] != QLatin1Char(prefix[i]))
            return false;
    return true;
}

// Just past the first terminator from p, or end.
QChar const* SkipPast(QChar const* p, QChar const* end, QLatin1String terminator)
{
    for (; p < end; p++)
        if (StartsWith(p, end, terminator))
            return p + terminator.size();
    return end;
}

bool IsSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

// The parser's messages end with a full stop of their own.
QString ParseErrorText(qint64 line, qint64 column, QString message)
{
    if (message.endsWith(QLatin1Char('.')))
        message.chop(1);
    return QStringLiteral("Parse error at line %1, column %2:\n%3.").arg(line).arg(column).arg(message);
}

// Readers of the decoded text (constructed from it, so its encoding is the
// text's whatever the declaration names) take names as they stand. The
// program's files use no namespaces, and resolving them costs a look-up
// through every declaration in scope for each element and attribute.
void TakeNamesAsTheyStand(QXmlStreamReader& reader)
{
    reader.setNamespaceProcessing(false);
}

// Where the walk below refuses a tag, the parser may read the document as
// malformed before that point (an unterminated quote shifts every quote
// after it): then the parser's error is the real reason. The parser is
// given the text only up to that point, so it never sees the tag whole.
QString RealReason(QString const& text, QChar const* at, QString const& refusal, QString* parseError)
{
    QXmlStreamReader reader(text.left(int(at - text.constData())));
    TakeNamesAsTheyStand(reader);
    while (!reader.atEnd())
        reader.readNext();
    if (reader.error() != QXmlStreamReader::NotWellFormedError)
        return refusal;
    const QString error = ParseErrorText(reader.lineNumber(), reader.columnNumber(), reader.errorString());
    if (parseError)
        *parseError = error;
    return error;
}

// A cheap walk over the decoded text that bounds what the parser's
// quadratic duplicate-attribute check could see: the attributes of one tag
// and the length of a name. Where it reads a malformed document differently
// from the parser, the parser stops there first. A document type with its
// own declarations is refused: an entity there could carry tags that no walk
// of the text sees, and the program writes none.
QString CheckTags(QString const& text, QString* parseError, bool stoppable)
{
    const CVXFile::Limits& limits = CVXFile::limits;
    QChar const* p = text.constData();
    QChar const* const end = p + text.size();
    while (p < end) {
        if (Stopping(stoppable))
            return Stopped;
        while (p < end && *p != QLatin1Char('<'))
            p++;
        if (p == end)
            break;
        p++;
        if (StartsWith(p, end, QLatin1String("!--"))) {
            p = SkipPast(p + 3, end, QLatin1String("-->"));
        } else if (StartsWith(p, end, QLatin1String("![CDATA["))) {
            p = SkipPast(p + 8, end, QLatin1String("]]>"));
        } else if (StartsWith(p, end, QLatin1String("?"))) {
            p = SkipPast(p + 1, end, QLatin1String("?>"));
        } else if (StartsWith(p, end, QLatin1String("!"))) {
            for (QChar quote; p < end && (!quote.isNull() || *p != QLatin1Char('>')); p++) {
                if (!quote.isNull()) {
                    quote = *p == quote ? QChar() : quote;
                } else if (*p == QLatin1Char('"') || *p == QLatin1Char('\'')) {
                    quote = *p;
                } else if (*p == QLatin1Char('[')) {
                    return RealReason(text, p,
                        Said(490, "It declares entities of its own, which cannot be opened."), parseError);
                }
            }
        } else {
            int attributes = 0;
            int name = 0;
            for (QChar quote; p < end && (!quote.isNull() || *p != QLatin1Char('>')); p++) {
                const QChar c = *p;
                if (!quote.isNull()) {
                    quote = c == quote ? QChar() : quote;
                } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                    quote = c;
                    name = 0;
                } else if (c == QLatin1Char('=')) {
                    if (++attributes > limits.attributes)
                        return RealReason(text, p,
                            Said(491, "One of its elements has more than %1 attributes, more than can be opened.")
                                .arg(limits.attributes),
                            parseError);
                    name = 0;
                } else if (IsSpace(c) || c == QLatin1Char('/')) {
                    name = 0;
                } else if (++name > limits.nameLength) {
                    return RealReason(text, p,
                        Said(492, "It holds a name longer than %1 characters, more than can be opened.")
                            .arg(limits.nameLength),
                        parseError);
                }
            }
        }
    }
    return QString();
}

bool IsWide(int mib)
{
    return mib >= 1013 && mib <= 1019;
}

// The encoding named by an XML declaration at the start of the text, or
// empty; with the declaration's length.
QString DeclaredEncoding(QString const& text, int& length)
{
    length = 0;
    if (!text.startsWith(QLatin1String("<?xml")) || text.size() < 6 || !IsSpace(text[5]))
        return QString();
    const int end = text.indexOf(QLatin1String("?>"));
    if (end < 0)
        return QString();
    length = end + 2;
    static const QRegularExpression encoding(QStringLiteral("\\sencoding\\s*=\\s*([\"'])([^\"']*)\\1"));
    return encoding.match(text.left(end)).captured(2);
}

// The document's text, decoded here once: the tag walk, the check and the
// tree all read this text, the parser with its encoding fixed to it, so no
// two of them read different characters. The bytes choose the encoding as
// the parser would (a byte order mark, else the zero bytes around the first
// '<', else UTF-8), and a declaration may name another one for what follows
// it; an encoding of two or four bytes a character that the bytes and the
// declaration do not agree on is refused. Characters that XML cannot hold
// read as '?', as the writer writes them.
QString DecodeText(QByteArray const& xml, QString& text)
{
    const auto b = [&xml](int i) { return i < xml.size() ? uchar(xml[i]) : -1; };
    int mib = 106;
    int skip = 0;
    if (b(0) == 0xef && b(1) == 0xbb && b(2) == 0xbf) {
        skip = 3;
    } else if (b(0) == 0 && b(1) == 0 && b(2) == 0xfe && b(3) == 0xff) {
        mib = 1018;
        skip = 4;
    } else if (b(0) == 0xff && b(1) == 0xfe && b(2) == 0 && b(3) == 0) {
        mib = 1019;
        skip = 4;
    } else if (b(0) == 0xfe && b(1) == 0xff) {
        mib = 1013;
        skip = 2;
    } else if (b(0) == 0xff && b(1) == 0xfe) {
        mib = 1014;
        skip = 2;
    } else if (b(0) == '<' && b(1) == 0 && b(2) == 0 && b(3) == 0) {
        mib = 1019;
    } else if (b(0) == 0 && b(1) == 0 && b(2) == 0 && b(3) == '<') {
        mib = 1018;
    } else if (b(0) == '<' && b(1) == 0) {
        mib = 1014;
    } else if (b(0) == 0 && b(1) == '<') {
        mib = 1013;
    }
    QTextCodec* codec = QTextCodec::codecForMib(mib);
    QTextCodec::ConverterState plain(QTextCodec::IgnoreHeader);
    text = codec->toUnicode(xml.constData() + skip, xml.size() - skip, &plain);

    int length = 0;
    const QString name = DeclaredEncoding(text, length);
    // An unknown name is the parser's to report, with where it stands.
    QTextCodec* declared = name.isEmpty() ? nullptr : QTextCodec::codecForName(name.toLatin1());
    if (declared && declared->mibEnum() != mib) {
        const bool wideBytes = IsWide(mib);
        const bool wideName = IsWide(declared->mibEnum());
        const QString declaration = text.left(length);
        const bool ascii = std::all_of(declaration.begin(), declaration.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (wideBytes && wideName) {
            // "UTF-16" on bytes of UTF-16LE: the bytes tell the order.
        } else if (wideBytes || wideName || skip > 0 || !ascii) {
            text.clear();
            return Said(493, "It declares the encoding %1, which it is not written in.").arg(name);
        } else {
            // What follows the declaration, one byte a character, is in the declared encoding.
            QTextCodec::ConverterState rest(QTextCodec::IgnoreHeader);
            text = declaration + declared->toUnicode(xml.constData() + length, xml.size() - length, &rest);
        }
    }
    for (QChar& c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xfffe || u == 0xffff)
            c = QLatin1Char('?');
    }
    return QString();
}

// The checked text handed to the tree's parser in pieces, as UTF-8: a quit
// stops the build at the next piece, as a document cut short there, instead
// of at the document's end.
class CStoppableText : public QIODevice {
public:
    explicit CStoppableText(QString const& text) : text(text) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (CVXFile::quitting)
            return -1;
        if (used == piece.size()) {
            int n = std::min(PieceChars, int(text.size()) - at);
            // A surrogate pair stays whole.
            if (n > 1 && n < int(text.size()) - at && text[at + n - 1].isHighSurrogate())
                n--;
            piece = text.midRef(at, n).toUtf8();
            at += n;
            used = 0;
            if (CVXFile::piecesRead)
                CVXFile::piecesRead(at, text.size());
        }
        const qint64 n = std::min(maxSize, qint64(piece.size() - used));
        std::memcpy(data, piece.constData() + used, size_t(n));
        used += int(n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    static constexpr int PieceChars = 64 * 1024;
    QString const& text;
    int at = 0;
    QByteArray piece;
    int used = 0;
};

} // namespace

CVXFile::Limits CVXFile::limits;
std::atomic<bool> CVXFile::quitting{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void CVXFile::Init()
{
    root = doc.createElement(QStringLiteral("VXFile"));
    root.setAttribute(QStringLiteral("Version"), version);
    doc.appendChild(root);
    curElement = root;
}

int CVXFile::GetTypeOfFile(QString const& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (suffix == QLatin1String("vxs") || suffix == QLatin1String("vxp"))
        return StorageOffset;
    if (suffix == QLatin1String("kv1") || suffix == QLatin1String("kvp"))
        return StorageHex;
    return StorageCompressed;
}

bool CVXFile::LoadRaw(QString const& path, QByteArray& raw, QString& error)
{
    // Hex text takes two characters per byte; anything larger is refused
    // without reading it.
    switch (UserFile::Read(path, 2 * qint64(limits.bytes) + 1024, raw)) {
    case UserFile::Fits:
        return true;
    case UserFile::TooLarge:
        error = Said(489, "It would take %1 bytes, more than the %2 that can be opened.")
                    .arg(QFileInfo(path).size())
                    .arg(limits.bytes);
        return false;
    default:
        return false;
    }
}

QString CVXFile::CheckLimits(QByteArray const& xml, QString* parseError)
{
    QString text;
    return CheckDocument(xml, text, parseError, false);
}

QString CVXFile::CheckDocument(QByteArray const& xml, QString& text, QString* parseError, bool stoppable)
{
    text.clear();
    if (xml.size() > limits.bytes)
        return Said(489, "It would take %1 bytes, more than the %2 that can be opened.")
            .arg(xml.size())
            .arg(limits.bytes);
    QString refusal = DecodeText(xml, text);
    // The parser checks each attribute of a tag against all before it: tags
    // are bounded before it sees them.
    if (refusal.isEmpty())
        refusal = CheckTags(text, parseError, stoppable);
    if (!refusal.isEmpty()) {
        text.clear();
        return refusal;
    }
    QXmlStreamReader reader(text);
    TakeNamesAsTheyStand(reader);
    int depth = 0;
    qint64 nodes = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > limits.depth)
                refusal = Said(494, "Its elements would nest more than %1 levels deep, more than can be opened.")
                    .arg(limits.depth);
            nodes += 1 + reader.attributes().size();
            break;
        case QXmlStreamReader::EndElement:
            depth--;
            break;
        case QXmlStreamReader::Characters:
            // Whitespace between elements makes no node.
            nodes += reader.isWhitespace() && !reader.isCDATA() ? 0 : 1;
            break;
        case QXmlStreamReader::Invalid:
            // What this pass cannot read to its end is never handed on.
            refusal = ParseErrorText(reader.lineNumber(), reader.columnNumber(), reader.errorString());
            if (parseError)
                *parseError = refusal;
            break;
        default:
            nodes++;
            break;
        }
        if (Stopping(stoppable))
            refusal = Stopped;
        if (refusal.isEmpty() && nodes > limits.nodes)
            refusal = Said(495, "It would hold more than %1 elements and attributes, more than can be opened.")
                .arg(limits.nodes);
        if (!refusal.isEmpty()) {
            text.clear();
            return refusal;
        }
    }
    return QString();
}

bool CVXFile::Read(QString const& path, QString& error)
{
    QByteArray raw;
    return LoadRaw(path, raw, error) && ReadBytes(raw, GetTypeOfFile(path), error);
}

bool CVXFile::ReadAnyStorage(QString const& path, QString& error)
{
    QByteArray raw;
    if (!LoadRaw(path, raw, error))
        return false;
    const int named = GetTypeOfFile(path);
    if (ReadBytes(raw, named, error))
        return true;
    // Bytes of one storage do not decode into a "VXFile" document by another
    // storage's rules by chance, so trying each in turn misreads nothing.
    for (int type : {StorageCompressed, StorageHex, StorageOffset}) {
        QString ignored;
        if (type != named && ReadBytes(raw, type, ignored)) {
            error.clear();
            return true;
        }
    }
    return false;
}

void CVXFile::ShareDocument(CVXFile const& other)
{
    doc = other.doc;
    root = other.root;
    curElement = root;
    oldVersion = other.oldVersion;
    ForgetSeeks();
}

bool CVXFile::ReadBytes(QByteArray const& raw, int type, QString& error)
{
    ForgetSeeks();
    modelBytesBuilt = 0;
    refusals.Clear();
    QByteArray bytes;
    QString refusal;
    switch (type) {
    case StorageOffset:
        bytes = raw;
        for (char& c : bytes)
            c = char(uchar(c) - ByteOffset);
        break;
    case StorageHex:
        refusal = FromHex(raw, bytes) ? QString() : BadFormat;
        break;
    default:
        switch (Inflate(raw, limits.bytes, bytes, true)) {
        case Inflated::Whole:
            break;
        case Inflated::Damaged:
            refusal = Said(497, "Its compressed content is damaged and cannot be read.");
            break;
        case Inflated::CutShort:
            refusal = Said(498, "The file ends before its compressed content does: it is incomplete.");
            break;
        case Inflated::Stopped:
            refusal = Stopped;
            break;
        default:
            refusal = BadFormat;
            break;
        }
        break;
    }
    QString text;
    // The check's reason is what the user is told: the parser's, or which
    // bound the document passes.
    if (refusal.isEmpty())
        refusal = bytes.isEmpty() ? BadFormat : CheckDocument(bytes, text, nullptr, true);
    if (!refusal.isEmpty()) {
        error = refusal;
        return false;
    }
    bytes.clear();
    // The tree is built by the same parser over the same text that the
    // check walked to the end: nothing reaches it that the check did not see.
    // Handed over in pieces, so that a quit stops it, unless a declaration
    // names another encoding than the pieces' UTF-8 (no file the program
    // writes): then whole.
    int declarationLength = 0;
    const QString declared = DeclaredEncoding(text, declarationLength);
    const bool inPieces = declared.isEmpty() || declared.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
    CStoppableText pieces(text);
    const auto reader = inPieces ? std::make_unique<QXmlStreamReader>(&pieces) : std::make_unique<QXmlStreamReader>(text);
    TakeNamesAsTheyStand(*reader);
    QString message;
    int line = 0;
    int column = 0;
    const bool parsed = doc.setContent(reader.get(), false, &message, &line, &column);
    text.clear();
    if (Stopping(true)) {
        doc.clear();
        error = Stopped;
        return false;
    }
    if (!parsed) {
        error = ParseErrorText(line, column, message);
        return false;
    }
    root = doc.documentElement();
    curElement = root;
    if (root.tagName() != QLatin1String("VXFile")) {
        error = BadFormat;
        return false;
    }
    oldVersion = root.attribute(QStringLiteral("Version")) == QLatin1String("1.0");
    return true;
}

namespace {

// An attribute value as the DOM writes it, in UTF-8, but for the characters
// XML cannot hold (controls, U+FFFE, U+FFFF): written as '?', which is what
// the reader makes of them, the file opens again.
void AppendEscaped(QByteArray& out, QString const& value)
{
    const QChar* s = value.constData();
    const int n = value.size();
    int i = 0;
    while (i < n) {
        // Plain ASCII (the long level buffers are nothing else) is copied
        // straight, without a UTF-8 copy of the whole value first.
        int j = i;
        for (; j < n; j++) {
            const ushort c = s[j].unicode();
            if (c >= 0x80 || c < 0x20 || c == '<' || c == '"' || c == '&' || c == '>')
                break;
        }
        if (j > i) {
            const int at = out.size();
            out.resize(at + (j - i));
            char* d = out.data() + at;
            for (int k = i; k < j; k++)
                *d++ = char(s[k].unicode());
            i = j;
            continue;
        }
        const ushort c = s[i].unicode();
        switch (c) {
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '\n': out += "&#xa;"; break;
        case '\r': out += "&#xd;"; break;
        case '\t': out += "&#x9;"; break;
        case '>': out += i >= 2 && s[i - 1] == QLatin1Char(']') && s[i - 2] == QLatin1Char(']') ? "&gt;" : ">"; break;
        default: {
            if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) {
                out += '?';
                break;
            }
            // A run of other characters, surrogate pairs kept whole.
            for (j = i + 1; j < n && s[j].unicode() >= 0x80 && s[j].unicode() < 0xFFFE; j++) {}
            out += QStringView(s + i, j - i).toUtf8();
            i = j;
            continue;
        }
        }
        i++;
    }
}

void AppendElement(QByteArray& out, QDomElement const& element, int depth, CVXFile::Document const& document)
{
    const QByteArray name = element.tagName().toUtf8();
    out.append(depth, ' ');
    out += '<';
    out += name;
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.length(); i++) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        out += ' ';
        out += attribute.name().toUtf8();
        out += "=\"";
        const QString value = attribute.value();
        if (value.startsWith(QLatin1Char('#')) && document.packedKeys.contains(attribute.name())) {
            bool ok = false;
            const int index = value.midRef(1).toInt(&ok);
            if (ok && index >= 0 && index < document.unpacked.size())
                out += CVXFile::CompressBytes(document.unpacked[index]).toHex();
        } else {
            AppendEscaped(out, value);
        }
        out += '"';
    }
    QDomElement child = element.firstChildElement();
    if (child.isNull()) {
        out += "/>\n";
        return;
    }
    out += ">\n";
    for (; !child.isNull(); child = child.nextSiblingElement())
        AppendElement(out, child, depth + 1, document);
    out.append(depth, ' ');
    out += "</";
    out += name;
    out += ">\n";
}

// The document as QDomDocument::toByteArray(1) gives it, for documents of
// elements and attributes only (what the writers build): the DOM's own
// writer passes every character through a text stream and took most of the
// time of saving a large show.
QByteArray DocumentBytes(CVXFile::Document const& document)
{
    QByteArray out;
    for (QDomElement e = document.doc.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        AppendElement(out, e, 0, document);
    return out;
}

QByteArray Encode(QByteArray const& bytes, int type)
{
    switch (type) {
    case CVXFile::StorageOffset: {
        QByteArray out = bytes;
        for (char& c : out)
            c = char(uchar(c) + ByteOffset);
        return out;
    }
    case CVXFile::StorageHex:
        return bytes.toHex();
    default:
        return CVXFile::CompressBytes(bytes);
    }
}

// Written to a temporary file beside the target, which replaces the target
// only when all of it is on disk: a failed write never costs the old file.
bool SaveBytes(QString const& path, QByteArray const& bytes, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    // Written past Qt's buffer, straight to the temporary file: a full disk
    // is told in the system's own words ("No space left on device"), where
    // the buffered write only knows "Unknown error".
    const char* data = bytes.constData();
    for (qint64 left = bytes.size(); left > 0;) {
        const ssize_t written = ::write(file.handle(), data, size_t(std::min<qint64>(left, 1 << 30)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = QString::fromLocal8Bit(strerror(written < 0 ? errno : ENOSPC));
            return false; // the destructor drops the temporary file
        }
        data += written;
        left -= written;
    }
    if (CVXFile::beforeReplace)
        CVXFile::beforeReplace(path);
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

// The file tools: the whole file as it is, transformed, into "<name><tag>.<suffix>".
void CopyTransformed(QString const& path, QString const& tag, QByteArray (*transform)(QByteArray const&))
{
    QByteArray bytes;
    if (UserFile::Read(path, CVXFile::MaxDocumentBytes, bytes) != UserFile::Fits)
        return;
    const QFileInfo info(path);
    const QString target = QStringLiteral("%1/%2%3.%4").arg(info.path(), info.completeBaseName(), tag, info.suffix());
    QString error;
    SaveBytes(target, transform(bytes), error);
}

} // namespace

CVXFile::Document CVXFile::TakeDocument()
{
    Document taken{doc, std::move(unpacked), std::move(packedKeys)};
    doc = QDomDocument();
    unpacked.clear();
    packedKeys.clear();
    return taken;
}

bool CVXFile::DocumentBytes(QByteArray& xml, QString& error) const
{
    return DocumentBytes(Document{doc, unpacked, packedKeys}, xml, error);
}

bool CVXFile::DocumentBytes(Document const& document, QByteArray& xml, QString& error)
{
    // A file that Read would refuse must not replace one it reads: the
    // reader's own pass reads back what was written.
    xml = ::DocumentBytes(document);
    error = CheckLimits(xml);
    if (error.isEmpty())
        return true;
    xml.clear();
    return false;
}

bool CVXFile::FileBytes(QString const& path, QByteArray& bytes, QString& error) const
{
    QByteArray xml;
    if (!DocumentBytes(xml, error))
        return false;
    bytes = Encode(xml, GetTypeOfFile(path));
    return true;
}

std::function<void(QString const&)> CVXFile::beforeReplace;
std::function<void(qint64, qint64)> CVXFile::piecesRead;
std::function<void(qint64)> CVXFile::inflateStepped;

bool CVXFile::WriteDocumentBytes(QString const& path, QByteArray const& xml, QString& error)
{
    return SaveBytes(path, Encode(xml, GetTypeOfFile(path)), error);
}

bool CVXFile::Write(QString const& path, QString& error)
{
    QByteArray xml;
    return DocumentBytes(xml, error) && WriteDocumentBytes(path, xml, error);
}

bool CVXFile::Write(QString const& path)
{
    QString error;
    return Write(path, error);
}

void CVXFile::Compress(QString const& path)
{
    CopyTransformed(path, QStringLiteral("_cp"), [](QByteArray const& bytes) { return CompressBytes(bytes); });
}

void CVXFile::Uncompress(QString const& path)
{
    CopyTransformed(path, QStringLiteral("_ucp"), [](QByteArray const& packed) {
        QByteArray bytes;
        UncompressBytes(packed, MaxDocumentBytes, bytes);
        return bytes;
    });
}

QImage CVXFile::DecodePicture(QByteArray const& bytes, qint64 maxPixels, QString const& name)
{
    // Pictures are part of what the read builds: document, model and
    // pictures together stay within one bound, and past it the read stops.
    // Four bytes a pixel is the most a decoded picture holds.
    const qint64 pixels = UserFile::PicturePixels(bytes);
    if (pixels > 0 && pixels <= maxPixels && !Charge(4 * pixels))
        return QImage();
    QString why;
    QImage picture = UserFile::DecodePicture(bytes, maxPixels, QSize(), &why);
    if (picture.isNull())
        TellRefusedPicture(name.isEmpty() ? QStringLiteral("a media frame") : name, why);
    return picture;
}

void CPictureRefusals::Tell(QString const& name, QString const& why, QString const& file)
{
    // A file is told once, whatever the scenes naming it.
    if (!file.isEmpty()) {
        if (toldFiles.contains(file))
            return;
        toldFiles.insert(file);
    }
    if (refused++ == 0)
        first = QStringLiteral("Picture \"%1\" not shown: %2").arg(name, why);
    // A show naming thousands is told its first few by name.
    if (refused <= Told)
        names << QStringLiteral("\"%1\" (%2)").arg(name, why);
}

QString CPictureRefusals::Note() const
{
    if (refused <= 1)
        return first;
    QString told = QStringLiteral("Pictures not shown: %1").arg(names.join(QStringLiteral("; ")));
    if (refused > Told)
        told += QStringLiteral("; and %1 more").arg(refused - Told);
    return told;
}

bool CVXFile::Charge(qint64 bytes)
{
    modelBytesBuilt += std::max<qint64>(bytes, 0);
    return !OverBudget();
}

bool CVXFile::SeekCharged(QString const& tag, int n, qint64 bytes)
{
    if (!Seek(tag, n))
        return false;
    if (Charge(bytes))
        return true;
    Seek(QStringLiteral(".."), -1);
    return false;
}

QString CVXFile::BudgetRefusal()
{
    return Said(496, "The show would take more than %1 MB, more than can be opened.").arg(limits.modelBytes >> 20);
}

QByteArray CVXFile::CompressBytes(QByteArray const& bytes, int level)
{
    // Like qCompress: nothing compresses to a zero length and no stream.
    if (bytes.isEmpty())
        return QByteArray(4, '\0');
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(4 + int(size), Qt::Uninitialized);
    qToBigEndian(quint32(bytes.size()), out.data());
    if (compress2(reinterpret_cast<Bytef*>(out.data() + 4), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
            uLong(bytes.size()), level)
        != Z_OK)
        return QByteArray(4, '\0');
    out.resize(4 + int(size));
    return out;
}

bool CVXFile::UncompressBytes(QByteArray const& packed, int maxBytes, QByteArray& bytes)
{
    return Inflate(packed, maxBytes, bytes, false) == Inflated::Whole;
}

CVXFile::Inflated CVXFile::Inflate(QByteArray const& packed, int maxBytes, QByteArray& bytes, bool stoppable)
{
    bytes.clear();
    if (packed.size() < 4)
        return Inflated::NotPacked;
    const quint32 announced = qFromBigEndian<quint32>(packed.constData());
    if (announced > quint32(maxBytes))
        return Inflated::NotPacked;
    if (packed.size() == 4)
        return announced == 0 ? Inflated::Whole : Inflated::CutShort;

    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        return Inflated::NotPacked;
    // Ended also when the output's growth throws (no memory): the import
    // goes on after that.
    const auto end = qScopeGuard([&zs] { inflateEnd(&zs); });
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData() + 4));
    zs.avail_in = uInt(packed.size() - 4);
    // The announced length is only a hint for the first allocation; the
    // output grows in chunks and stops at the ceiling whatever it said.
    const int chunk = 64 * 1024;
    // Inflated a step at a time, so that a quit is seen between steps.
    const int step = 4 * 1024 * 1024;
    bytes.resize(std::min(std::max(int(announced), chunk), maxBytes + 1));
    int produced = 0;
    int ret = Z_OK;
    bool stopped = false;
    bool cutShort = false;
    while (ret == Z_OK) {
        if (Stopping(stoppable)) {
            stopped = true;
            break;
        }
        if (produced == bytes.size()) {
            if (produced > maxBytes)
                break;
            bytes.resize(int(std::min(qint64(produced) * 2, qint64(maxBytes) + 1)));
        }
        const int room = std::min(bytes.size() - produced, step);
        zs.next_out = reinterpret_cast<Bytef*>(bytes.data() + produced);
        zs.avail_out = uInt(room);
        ret = inflate(&zs, Z_NO_FLUSH);
        produced += room - int(zs.avail_out);
        if (stoppable && inflateStepped)
            inflateStepped(produced);
        // Input used up before the stream ended: truncated data.
        cutShort = ret == Z_BUF_ERROR || (ret == Z_OK && zs.avail_in == 0 && zs.avail_out != 0);
        if (cutShort)
            break;
    }
    if (ret == Z_STREAM_END && produced <= maxBytes) {
        bytes.resize(produced);
        return Inflated::Whole;
    }
    bytes.clear();
    if (stopped)
        return Inflated::Stopped;
    if (cutShort)
        return Inflated::CutShort;
    if (ret == Z_DATA_ERROR || ret == Z_NEED_DICT)
        return Inflated::Damaged;
    return Inflated::NotPacked;
}

void CVXFile::AddNode(QDomElement& parent, QString const& tag)
{
    curElement = doc.createElement(tag);
    parent.appendChild(curElement);
}

bool CVXFile::Seek(QString const& tag, int n)
{
    if (tag == QLatin1String("..")) {
        const QDomElement parent = curElement.parentNode().toElement();
        if (parent.isNull())
            return false;
        curElement = parent;
        return true;
    }
    if (n < -1)
        return false;
    const int index = std::max(n, 0);
    SeekMemo* memo = nullptr;
    for (SeekMemo& m : seekMemos) {
        if (m.index >= 0 && m.parent == curElement && m.tag == tag) {
            memo = &m;
            break;
        }
    }
    QDomElement found;
    int i = 0;
    // Continue from the previous hit when a reader steps to the next index.
    if (memo && index > 0 && memo->index == index - 1 && memo->found.parentNode() == curElement) {
        found = memo->found.nextSiblingElement(tag);
        i = index;
    } else {
        found = curElement.firstChildElement(tag);
    }
    seekSteps++;
    for (; !found.isNull() && i < index; i++, seekSteps++)
        found = found.nextSiblingElement(tag);
    if (found.isNull())
        return false;
    if (!memo) {
        memo = std::min_element(std::begin(seekMemos), std::end(seekMemos),
            [](SeekMemo const& a, SeekMemo const& b) { return a.used < b.used; });
        memo->parent = curElement;
        memo->tag = tag;
    }
    memo->used = ++seekUses;
    memo->index = index;
    memo->found = found;
    curElement = found;
    return true;
}

void CVXFile::ForgetSeeks()
{
    for (SeekMemo& m : seekMemos)
        m = SeekMemo();
}

bool CVXFile::SeekMemory()
{
    if (memElement.isNull())
        return false;
    curElement = memElement;
    return true;
}

void CVXFile::AddParam(QString const& key, int value)
{
    curElement.setAttribute(key, QString::number(value));
}

void CVXFile::AddParam(QString const& key, bool value)
{
    curElement.setAttribute(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void CVXFile::AddParam(QString const& key, unsigned char value)
{
    AddParam(key, int(value));
}

void CVXFile::AddParam(QString const& key, QString const& value)
{
    curElement.setAttribute(key, value);
}

void CVXFile::AddParam(QString const& key, QColor const& value)
{
    AddParam(key, value.red() | value.green() << 8 | value.blue() << 16);
}

bool CVXFile::GetParam(QString const& key, int& value) const
{
    if (!curElement.hasAttribute(key))
        return false;
    value = curElement.attribute(key).toInt(nullptr, 10);
    return true;
}

bool CVXFile::GetParam(QString const& key, bool& value) const
{
    int v = 0;
    if (!GetParam(key, v))
        return false;
    value = v != 0;
    return true;
}

bool CVXFile::GetParam(QString const& key, unsigned char& value) const
{
    int v = 0;
    if (!GetParam(key, v))
        return false;
    value = uchar(v);
    return true;
}

bool CVXFile::GetParam(QString const& key, QString& value) const
{
    if (!curElement.hasAttribute(key))
        return false;
    value = curElement.attribute(key);
    return true;
}

bool CVXFile::GetParam(QString const& key, QColor& value) const
{
    int v = 0;
    if (!GetParam(key, v))
        return false;
    value = QColor(v & 0xff, v >> 8 & 0xff, v >> 16 & 0xff);
    return true;
}

void CVXFile::WriteBoolBuffer(const bool* flags, QString& text, int n)
{
    WriteFlags(flags, text, n);
}

void CVXFile::WriteBoolBuffer(const unsigned char* flags, QString& text, int n)
{
    WriteFlags(flags, text, n);
}

void CVXFile::ReadBoolBuffer(bool* flags, QString const& text)
{
    ReadFlags(flags, text);
}

void CVXFile::ReadBoolBuffer(unsigned char* flags, QString const& text)
{
    ReadFlags(flags, text);
}

void CVXFile::WriteIntBuffer(QVector<int> const& values, QString& text)
{
    // A step's layout holds thousands of numbers, made while the show is
    // saved in the GUI thread: the digits go straight into one buffer.
    QByteArray digits(values.size() * 12, Qt::Uninitialized);
    char* out = digits.data();
    char* const end = out + digits.size();
    for (int i = 0; i < values.size(); i++) {
        if (i)
            *out++ = '|';
        out = std::to_chars(out, end, values[i]).ptr;
    }
    text = QString::fromLatin1(digits.constData(), int(out - digits.constData()));
}

void CVXFile::ReadIntBuffer(QList<int>& values, QString const& text)
{
    values.clear();
    const QVector<QStringRef> parts = text.splitRef(QLatin1Char('|'));
    values.reserve(parts.size());
    for (const QStringRef& part : parts)
        values.append(part.toInt(nullptr, 10));
}

void CVXFile::WriteDmxBuffer(QByteArray const& bytes, QString& text)
{
    text.resize(bytes.size() * 3);
    for (int i = 0; i < bytes.size(); i++) {
        const int v = uchar(bytes[i]);
        text[3 * i] = QLatin1Char(char('0' + v / 100));
        text[3 * i + 1] = QLatin1Char(char('0' + v / 10 % 10));
        text[3 * i + 2] = QLatin1Char(char('0' + v % 10));
    }
}

void CVXFile::ReadDmxBuffer(QByteArray& bytes, QString const& text)
{
    bytes.resize(text.size() / 3);
    for (int i = 0; i < bytes.size(); i++)
        bytes[i] = char(text.midRef(3 * i, 3).toInt(nullptr, 10));
}

void CVXFile::WriteCompressedDmxBuffer(QByteArray const& bytes, QString& text)
{
    text = QString::fromLatin1(CompressBytes(bytes).toHex());
}

void CVXFile::AddPackedBuffer(QString const& key, QByteArray const& bytes)
{
    packedKeys.insert(key);
    curElement.setAttribute(key, QLatin1Char('#') + QString::number(unpacked.size()));
    unpacked.append(bytes);
}

void CVXFile::ReadCompressedDmxBuffer(QByteArray& bytes, QString const& text, int maxBytes) const
{
    QByteArray packed;
    if (oldVersion) {
        // Files of version 1.0 hold the compressed bytes as UTF-16 code units, low byte first.
        packed.resize(text.size() * 2);
        for (int i = 0; i < text.size(); i++) {
            const ushort u = text[i].unicode();
            packed[2 * i] = char(u & 0xff);
            packed[2 * i + 1] = char(u >> 8);
        }
    } else if (!FromHex(text.toLatin1(), packed)) {
        bytes.clear();
        return;
    }
    UncompressBytes(packed, maxBytes, bytes);
}
