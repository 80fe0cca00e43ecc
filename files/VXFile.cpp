#include "VXFile.h"
#include "base/UserFile.h"
#include <QFile>
#include <algorithm>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QtEndian>
#include <cstring>
#include <zlib.h>

namespace {

const QString BadFormat = QStringLiteral("Bad file format.");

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

bool StartsWith(const char* p, const char* end, const char* prefix)
{
    const size_t n = strlen(prefix);
    return size_t(end - p) >= n && memcmp(p, prefix, n) == 0;
}

// Just past the first terminator from p, or end.
const char* SkipPast(const char* p, const char* end, const char* terminator)
{
    const size_t n = strlen(terminator);
    for (; size_t(end - p) >= n; p++)
        if (memcmp(p, terminator, n) == 0)
            return p + n;
    return end;
}

// A cheap walk over the raw bytes that bounds what the parser's quadratic
// duplicate-attribute check could see: the attributes of one tag and the
// length of a name. Where it reads a malformed document differently from
// the parser, the parser stops there first. A document type with its own
// declarations is refused: an entity there could carry tags that no walk of
// the raw bytes sees, and the program writes none.
QString CheckTags(QByteArray const& xml)
{
    const CVXFile::Limits& limits = CVXFile::limits;
    const char* p = xml.constData();
    const char* const end = p + xml.size();
    while (p < end) {
        p = static_cast<const char*>(memchr(p, '<', size_t(end - p)));
        if (!p)
            break;
        p++;
        if (StartsWith(p, end, "!--")) {
            p = SkipPast(p + 3, end, "-->");
        } else if (StartsWith(p, end, "![CDATA[")) {
            p = SkipPast(p + 8, end, "]]>");
        } else if (StartsWith(p, end, "?")) {
            p = SkipPast(p + 1, end, "?>");
        } else if (StartsWith(p, end, "!")) {
            for (char quote = 0; p < end && (quote || *p != '>'); p++) {
                if (quote) {
                    quote = *p == quote ? 0 : quote;
                } else if (*p == '"' || *p == '\'') {
                    quote = *p;
                } else if (*p == '[') {
                    return QStringLiteral("It declares entities of its own, which cannot be opened.");
                }
            }
        } else {
            int attributes = 0;
            int name = 0;
            for (char quote = 0; p < end && (quote || *p != '>'); p++) {
                const char c = *p;
                if (quote) {
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                    name = 0;
                } else if (c == '=') {
                    if (++attributes > limits.attributes)
                        return QStringLiteral("One of its elements has more than %1 attributes, more than can be opened.")
                            .arg(limits.attributes);
                    name = 0;
                } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/') {
                    name = 0;
                } else if (++name > limits.nameLength) {
                    return QStringLiteral("It holds a name longer than %1 characters, more than can be opened.")
                        .arg(limits.nameLength);
                }
            }
        }
    }
    return QString();
}

// The parser's messages end with a full stop of their own.
QString ParseErrorText(qint64 line, qint64 column, QString message)
{
    if (message.endsWith(QLatin1Char('.')))
        message.chop(1);
    return QStringLiteral("Parse error at line %1, column %2:\n%3.").arg(line).arg(column).arg(message);
}

// The document writer puts control characters of a text into the XML as
// they are, which the parser refuses: they read as '?', as an unencodable
// character is written. Documents in UTF-16 are left alone.
QByteArray WithoutControls(QByteArray const& xml)
{
    if (xml.size() < 2 || xml[0] == '\0' || xml[1] == '\0' || uchar(xml[0]) >= 0xfe)
        return xml;
    auto isControl = [](char c) { return uchar(c) < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\0'; };
    if (std::none_of(xml.begin(), xml.end(), isControl))
        return xml;
    QByteArray out = xml;
    std::replace_if(out.begin(), out.end(), isControl, '?');
    return out;
}

} // namespace

CVXFile::Limits CVXFile::limits;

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
        error = BadFormat;
        return false;
    default:
        return false;
    }
}

QString CVXFile::CheckLimits(QByteArray const& xml, QString* parseError)
{
    if (xml.size() > limits.bytes)
        return QStringLiteral("It would take %1 bytes, more than the %2 that can be opened.")
            .arg(xml.size())
            .arg(limits.bytes);
    // The parser checks each attribute of a tag against all before it: tags
    // are bounded before it sees them.
    QString refusal = CheckTags(xml);
    if (!refusal.isEmpty())
        return refusal;
    QXmlStreamReader reader(WithoutControls(xml));
    int depth = 0;
    qint64 nodes = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > limits.depth)
                return QStringLiteral("Its elements would nest more than %1 levels deep, more than can be opened.")
                    .arg(limits.depth);
            nodes += 1 + reader.attributes().size() + reader.namespaceDeclarations().size();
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
            return refusal;
        default:
            nodes++;
            break;
        }
        if (nodes > limits.nodes)
            return QStringLiteral("It would hold more than %1 elements and attributes, more than can be opened.")
                .arg(limits.nodes);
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
    pictureBytesRead = 0;
    QByteArray bytes;
    bool ok = true;
    switch (type) {
    case StorageOffset:
        bytes = raw;
        for (char& c : bytes)
            c = char(uchar(c) - ByteOffset);
        break;
    case StorageHex:
        ok = FromHex(raw, bytes);
        break;
    default:
        ok = UncompressBytes(raw, limits.bytes, bytes);
        break;
    }
    QString parseError;
    if (!ok || bytes.isEmpty() || !CheckLimits(bytes, &parseError).isEmpty()) {
        error = parseError.isEmpty() ? BadFormat : parseError;
        return false;
    }
    // The tree is built by the same parser over the same bytes that the
    // check walked to the end: nothing reaches it that the check did not see.
    QXmlStreamReader reader(WithoutControls(bytes));
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(&reader, true, &message, &line, &column)) {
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

// An attribute value as the DOM writes it, in UTF-8.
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
            if (c >= 0x80 || c == '<' || c == '"' || c == '&' || c == '\n' || c == '\r' || c == '\t' || c == '>')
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
            // A run of other characters, surrogate pairs kept whole.
            for (j = i + 1; j < n && s[j].unicode() >= 0x80; j++) {}
            out += QStringView(s + i, j - i).toUtf8();
            i = j;
            continue;
        }
        }
        i++;
    }
}

// Counts as CheckLimits does: the deepest element (the root at 1), and
// elements and attributes.
struct DocumentCounts {
    int depth = 0;
    qint64 nodes = 2; // the document's start and end
};

void AppendElement(QByteArray& out, QDomElement const& element, int depth, DocumentCounts& counts)
{
    const QByteArray name = element.tagName().toUtf8();
    counts.depth = std::max(counts.depth, depth + 1);
    out.append(depth, ' ');
    out += '<';
    out += name;
    const QDomNamedNodeMap attributes = element.attributes();
    counts.nodes += 1 + attributes.length();
    for (int i = 0; i < attributes.length(); i++) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        out += ' ';
        out += attribute.name().toUtf8();
        out += "=\"";
        AppendEscaped(out, attribute.value());
        out += '"';
    }
    QDomElement child = element.firstChildElement();
    if (child.isNull()) {
        out += "/>\n";
        return;
    }
    out += ">\n";
    for (; !child.isNull(); child = child.nextSiblingElement())
        AppendElement(out, child, depth + 1, counts);
    out.append(depth, ' ');
    out += "</";
    out += name;
    out += ">\n";
}

// The document as QDomDocument::toByteArray(1) gives it, for documents of
// elements and attributes only (what the writers build): the DOM's own
// writer passes every character through a text stream and took most of the
// time of saving a large show.
QByteArray DocumentBytes(QDomDocument const& doc, DocumentCounts& counts)
{
    QByteArray out;
    for (QDomElement e = doc.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        AppendElement(out, e, 0, counts);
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
    // The explicit flush: a write that fits Qt's buffer fails only when the
    // buffer reaches the disk, and commit() would still rename the file.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        error = file.errorString();
        return false; // the destructor drops the temporary file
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

bool CVXFile::DocumentBytes(QByteArray& xml, QString& error) const
{
    // A file that Read would refuse must not replace one it reads.
    DocumentCounts counts;
    xml = ::DocumentBytes(doc, counts);
    // The reader's pass over the text only past a limit, for its message.
    const bool within = xml.size() <= limits.bytes && counts.depth <= limits.depth && counts.nodes <= limits.nodes;
    error = within ? QString() : CheckLimits(xml);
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

QImage CVXFile::DecodePicture(QByteArray const& bytes, qint64 maxPixels)
{
    // Four bytes a pixel, as the picture takes once converted for use.
    const qint64 left = std::max<qint64>(limits.pictureBytes - pictureBytesRead, 0) / 4;
    const QImage picture = UserFile::DecodePicture(bytes, std::min(maxPixels, left));
    pictureBytesRead += 4 * qint64(picture.width()) * picture.height();
    return picture;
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
    bytes.clear();
    if (packed.size() < 4)
        return false;
    const quint32 announced = qFromBigEndian<quint32>(packed.constData());
    if (announced > quint32(maxBytes))
        return false;
    if (packed.size() == 4)
        return announced == 0;

    z_stream zs {};
    if (inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData() + 4));
    zs.avail_in = uInt(packed.size() - 4);
    // The announced length is only a hint for the first allocation; the
    // output grows in chunks and stops at the ceiling whatever it said.
    const int chunk = 64 * 1024;
    bytes.resize(std::min(std::max(int(announced), chunk), maxBytes + 1));
    int produced = 0;
    int ret = Z_OK;
    while (ret == Z_OK) {
        if (produced == bytes.size()) {
            if (produced > maxBytes)
                break;
            bytes.resize(int(std::min(qint64(produced) * 2, qint64(maxBytes) + 1)));
        }
        zs.next_out = reinterpret_cast<Bytef*>(bytes.data() + produced);
        zs.avail_out = uInt(bytes.size() - produced);
        ret = inflate(&zs, Z_NO_FLUSH);
        produced = bytes.size() - int(zs.avail_out);
        // Input used up before the stream ended: truncated data.
        if (ret == Z_BUF_ERROR || (ret == Z_OK && zs.avail_in == 0 && zs.avail_out != 0))
            break;
    }
    inflateEnd(&zs);
    if (ret != Z_STREAM_END || produced > maxBytes) {
        bytes.clear();
        return false;
    }
    bytes.resize(produced);
    return true;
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
    for (; !found.isNull() && i < index; i++)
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

void CVXFile::WriteIntBuffer(QList<int> const& values, QString& text)
{
    text.clear();
    for (int i = 0; i < values.size(); i++) {
        if (i)
            text += QLatin1Char('|');
        text += QString::number(values[i]);
    }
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
    // Made while the show is serialised in the GUI thread, hundreds to a
    // show: the fastest level. The file around them gets the default level.
    text = QString::fromLatin1(CompressBytes(bytes, Z_BEST_SPEED).toHex());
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
