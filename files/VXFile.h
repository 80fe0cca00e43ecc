#pragma once
#include <QByteArray>
#include <QColor>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QVector>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <functional>

class CVXChannel;
class CVXPreset;
class CVXProfile;

// A finished tree with the buffers still to be packed
// (CVXFile::AddPackedBuffer): what a writer thread needs to make the file's
// bytes, and nothing the caller still holds.
struct CVXDocument {
    QDomDocument doc;
    QVector<QByteArray> unpacked;
    QSet<QString> packedKeys;
};

// Pictures not shown, told in one note: the first few by name, the others
// counted; a picture file (by its canonical path) is told once.
class CPictureRefusals {
public:
    void Tell(QString const& name, QString const& why, QString const& file = QString());
    // The note, or an empty text when every picture was shown.
    QString Note() const;
    int Count() const { return refused; }
    void Clear() { *this = CPictureRefusals(); }

private:
    static constexpr int Told = 20;
    QString first;
    QStringList names;
    int refused = 0;
    QSet<QString> toldFiles;
};

// The XML document behind every file of the program: a current-element
// cursor over a DOM tree, typed attributes, the value encodings that all file
// kinds share, and the storage on disk chosen by the file suffix.
// One object serves exactly one file and lives on the caller's stack.
class CVXFile {
public:
    // How the serialised document is stored on disk (GetTypeOfFile).
    enum { StorageOffset = 1, StorageHex = 2, StorageCompressed = 3 };

    // Channels of one DMX universe: the length of every flag and level buffer.
    static constexpr int UniverseChannels = 512;

    // Largest decoded document that Read accepts: a small crafted file must
    // not make the program allocate gigabytes.
    static constexpr int MaxDocumentBytes = 64 * 1024 * 1024;
    // What a document may hold, for the reader and the writer alike, so that
    // every file written opens again. The DOM reader recurses once per level
    // and spends a few hundred bytes a node: nesting and nodes are bounded as
    // well as bytes. The program's own files nest about ten levels deep.
    // Settable, so that tests show the rule on small documents.
    struct Limits {
        int bytes = MaxDocumentBytes;
        int depth = 64;
        // Elements, attributes and text pieces.
        int nodes = 1'000'000;
        // Of one tag, and of the name of an element or attribute: the
        // parser's duplicate check grows with their square. The program's
        // elements carry a few dozen attributes with names of a few dozen
        // characters.
        int attributes = 64;
        int nameLength = 64;
        // What the readers may build of one show, charged by each reader
        // as it builds: a small document whose elements each build much
        // (a fixture list reused by every step, copies of an effect) must
        // not take gigabytes. With the document itself, a read stays near
        // a gigabyte at its peak.
        qint64 modelBytes = 512 * 1024 * 1024;
    };
    static Limits limits;
    // Set by a quit signal's handler (lock-free, so safe there): a read
    // under way stops as if past its budget, so that the quit is answered
    // within moments, not when a long open ends.
    static std::atomic<bool> quitting;
    // Why the XML cannot be opened, or empty when it can: the text decoded
    // once, its tags bounded, then one streaming pass over that text that
    // builds no tree and refuses what it cannot read to its end, the limits
    // kept. parseError gets the parser's message when the XML is malformed.
    static QString CheckLimits(QByteArray const& xml, QString* parseError = nullptr);
    // The file's bytes, refusing anything but a plain file (a pipe would
    // block the open) and anything larger than the raw form of a document
    // within limits. False without touching error when it cannot be opened.
    static bool LoadRaw(QString const& path, QByteArray& raw, QString& error);
    // Largest level buffer: one byte per channel of the configured universes,
    // with headroom for fixtures that share addresses and for virtual fixtures.
    static constexpr int MaxLevelBytes(int universes = 32)
    {
        return std::clamp(universes, 1, 1024) * UniverseChannels + 64 * 1024;
    }

    CVXFile() = default;
    ~CVXFile() = default;

    // Creates the root element "VXFile" with its "Version" and makes it current.
    void Init();

    static int GetTypeOfFile(QString const& path);
    // False without touching error when the file cannot be opened; false with
    // "Bad file format." or the parser's text when the content is wrong.
    bool Read(QString const& path, QString& error);
    // The same in the storage the suffix names, else in the first other
    // storage that gives a document: a file renamed since it was written
    // still reads. A failure reports the error of the suffix's storage.
    bool ReadAnyStorage(QString const& path, QString& error);
    // Decodes raw file bytes of a storage type and parses them (Read's work
    // after loading the file).
    bool ReadBytes(QByteArray const& raw, int type, QString& error);
    // Takes over the document another file has read (shared, not copied),
    // with the cursor on its root: one read serves whichever reader the
    // content needs.
    void ShareDocument(CVXFile const& other);
    // Replaces the file only once every byte is written; on failure the old
    // file stays as it was and error tells why.
    bool Write(QString const& path, QString& error);
    bool Write(QString const& path);
    // The bytes Write puts in a file of that name, for a caller that stores
    // them itself; false, with why, for a document past the limits.
    bool FileBytes(QString const& path, QByteArray& bytes, QString& error) const;
    using Document = CVXDocument;
    // Moves the document out of this file, which is empty afterwards.
    Document TakeDocument();
    // Write in two halves: the serialised document, its buffers packed
    // (false, with why and nothing in xml, past the limits), then its
    // storage encoding written to the file. Neither touches this file: both
    // may run on any thread that alone holds the document.
    bool DocumentBytes(QByteArray& xml, QString& error) const;
    static bool DocumentBytes(Document const& document, QByteArray& xml, QString& error);
    static bool WriteDocumentBytes(QString const& path, QByteArray const& xml, QString& error);
    // Tests: runs once the bytes are on their way to disk, before they
    // replace the old file.
    static std::function<void(QString const& path)> beforeReplace;
    // Tests: called as each piece of a read's text goes to the tree's
    // parser, with the characters handed over so far and the whole.
    static std::function<void(qint64 done, qint64 whole)> piecesRead;
    // Tests: called after each step of a read's inflate, with the bytes
    // inflated so far.
    static std::function<void(qint64 done)> inflateStepped;

    // File tools: write a compressed ("_cp") or expanded ("_ucp") copy next to
    // the file, without decoding its storage. Nothing happens on failure.
    static void Compress(QString const& path);
    static void Uncompress(QString const& path);

    // Cursor.
    void AddNode(QDomElement& parent, QString const& tag);
    // ".." to the parent; a tag with -1 to its first child of that tag, with
    // n >= 0 to the n-th one. A failed Seek leaves the cursor where it was.
    bool Seek(QString const& tag, int n);
    bool SeekMemory();

    // Attributes of the current element.
    void AddParam(QString const& key, int value);
    void AddParam(QString const& key, bool value);
    void AddParam(QString const& key, unsigned char value);
    void AddParam(QString const& key, QString const& value);
    // Without it a string literal would silently take the bool overload.
    void AddParam(QString const& key, const char* value) { AddParam(key, QString::fromUtf8(value)); }
    void AddParam(QString const& key, QColor const& value);

    // False, and the value untouched, when the attribute is missing; text
    // that is not a decimal integer reads as 0.
    bool GetParam(QString const& key, int& value) const;
    bool GetParam(QString const& key, bool& value) const;
    bool GetParam(QString const& key, unsigned char& value) const;
    bool GetParam(QString const& key, QString& value) const;
    bool GetParam(QString const& key, QColor& value) const;
    // One attribute list serves a record's reader and writer: reading leaves
    // the value alone when the attribute is absent.
    template <typename T> void ExchangeParam(bool reading, QString const& key, T& value)
    {
        if (reading)
            GetParam(key, value);
        else
            AddParam(key, value);
    }

    // Value encodings packed into one attribute. Flag buffers hold the
    // channels of one universe; the model keeps them as bool or byte arrays.
    static void WriteBoolBuffer(const bool* flags, QString& text, int n);
    static void WriteBoolBuffer(const unsigned char* flags, QString& text, int n);
    static void ReadBoolBuffer(bool* flags, QString const& text);
    static void ReadBoolBuffer(unsigned char* flags, QString const& text);
    static void WriteIntBuffer(QVector<int> const& values, QString& text);
    static void ReadIntBuffer(QList<int>& values, QString const& text);
    static void WriteDmxBuffer(QByteArray const& bytes, QString& text);
    static void ReadDmxBuffer(QByteArray& bytes, QString const& text);
    static void WriteCompressedDmxBuffer(QByteArray const& bytes, QString& text);
    // The attribute key of the current element gets bytes as
    // WriteCompressedDmxBuffer writes them, packed only when the document is
    // serialised: a show's many level buffers are compressed beside the tick.
    void AddPackedBuffer(QString const& key, QByteArray const& bytes);
    // Broken data, or more than maxBytes once expanded, gives an empty array.
    void ReadCompressedDmxBuffer(QByteArray& bytes, QString const& text, int maxBytes = MaxLevelBytes()) const;

    // A picture held in the document (a media effect's frame), decoded only
    // when its header gives at most maxPixels, each decode within its own
    // limits; a null picture otherwise, told as not shown. What it holds is
    // charged to the model's budget (Charge): past that, the read is over
    // budget.
    QImage DecodePicture(QByteArray const& bytes, qint64 maxPixels, QString const& name = QString());
    // A picture of this read that is not shown, and why (CPictureRefusals).
    void TellRefusedPicture(QString const& name, QString const& why, QString const& file = QString())
    {
        refusals.Tell(name, why, file);
    }
    QString RefusedPictures() const { return refusals.Note(); }

    // The model a reader is about to build, charged to this read's budget
    // (limits.modelBytes): false once the read has passed it, and from then
    // on, so that a reader stops before it allocates.
    bool Charge(qint64 bytes);
    bool OverBudget() const { return modelBytesBuilt > limits.modelBytes || quitting; }
    // Seek(tag, n) to an element the reader builds something of, which is
    // charged first; past the budget the cursor stays where it was.
    bool SeekCharged(QString const& tag, int n, qint64 bytes);
    // What the user is told about a show past the budget.
    static QString BudgetRefusal();

    // 4-byte big-endian length, then a zlib stream at the level (-1: zlib's
    // default).
    static QByteArray CompressBytes(QByteArray const& bytes, int level = -1);
    // The reverse, refusing more than maxBytes (announced or produced) and
    // anything but one complete zlib stream.
    static bool UncompressBytes(QByteArray const& packed, int maxBytes, QByteArray& bytes);

    // Fixture profiles (VXProfileIO.cpp). Both keep the current element where
    // it was. WriteProfile writes every mode or only the profile's current
    // one; ReadProfile reads the first "VXProfile" child into a profile that
    // holds one empty mode and fails without "VXProfile" or "VXProperties".
    void WriteProfile(CVXProfile* profile, bool allModes);
    bool ReadProfile(CVXProfile* profile);
    // Fixture and shape type and, per mode, the right number of empty channels.
    bool ReadFast(CVXProfile* profile);
    // Appends "VXMatrix" with its size under the current element and leaves it current.
    void WriteMatrix(int columns, int rows);
    // One preset record: appended under the presets cursor and left current;
    // read from the current element.
    void WritePreset(CVXPreset* preset);
    void ReadPreset(CVXPreset* preset);

    // Builders of the profile tree: each appends its element under the
    // cursor of its parent, makes it current and keeps it in its own cursor.
    void InsertVXProfile();
    void InsertProperties();
    void InsertBeams(int count);
    void InsertBeam(float x, float y);
    void InsertModes(int count);
    void InsertMode(int count);
    void InsertChannel(int type);
    void InsertDmxRanges(int count);
    void InsertDmxRange(unsigned char min, unsigned char max);
    void InsertPresets(int count);
    void InsertPresets2(int count);
    void InsertPreset(int type);

    QString version = QStringLiteral("2.0");
    bool oldVersion = false; // the root's Version is "1.0"
    QDomDocument doc;
    QDomElement curElement;
    // Set by a caller before an excursion elsewhere in the tree; SeekMemory returns to it.
    QDomElement memElement;
    QDomElement root;
    // Children of one tag that Seek has stepped to: a reader walking a list
    // by index steps once per child, however long the list.
    qint64 seekSteps = 0;

private:
    // CheckLimits, leaving the decoded text that passed in text; a stoppable
    // check (a read's, not a save's) stops at a quit.
    static QString CheckDocument(QByteArray const& xml, QString& text, QString* parseError, bool stoppable);
    enum class Inflated { Whole, NotPacked, Damaged, CutShort, Stopped };
    // UncompressBytes telling why it failed; a stoppable one (a read's)
    // stops at a quit.
    static Inflated Inflate(QByteArray const& packed, int maxBytes, QByteArray& bytes, bool stoppable);
    void WriteProperties(CVXProfile* profile);
    void WriteChannels(CVXProfile* profile);
    // partner: the two-preset partner's position in the mode, -1 for none.
    void WriteChannel2PresetsParams(CVXChannel* channel, int partner);
    void WriteChannelBeams(CVXChannel* channel);
    void InitProfileNodes();
    bool ReadProperties(CVXProfile* profile);
    bool ReadModes(CVXProfile* profile, bool fast);
    void ReadChannels(CVXProfile* profile, bool fast);
    void ReadChannel2PresetsParams(CVXChannel* channel);
    void ReadChannelBeams(CVXChannel* channel);
    void ReadChannelPresets(CVXChannel* channel);

    // Cursors of the profile tree, valid while one profile is written or read.
    QDomElement profileNode;
    QDomElement propertiesNode;
    QDomElement beamsNode;
    QDomElement beamNode;
    QDomElement modesNode;
    QDomElement modeNode;
    QDomElement channelNode;
    QDomElement dmxRangesNode;
    QDomElement presetsNode;

    // Where the last indexed Seeks ended, one per parent and tag, so that a
    // reader walking children by index, seeking other tags inside each
    // child, never rescans the siblings from the first one.
    struct SeekMemo {
        QDomElement parent;
        QString tag;
        int index = -1;
        QDomElement found;
        quint64 used = 0;
    };
    static constexpr int SeekMemos = 8;
    SeekMemo seekMemos[SeekMemos];
    // The least recently used memo makes room: an inner loop never pushes
    // out the one of the loop around it.
    quint64 seekUses = 0;
    // Buffers of AddPackedBuffer, by the number their attribute holds.
    QVector<QByteArray> unpacked;
    QSet<QString> packedKeys;
    qint64 modelBytesBuilt = 0;
    CPictureRefusals refusals;
    void ForgetSeeks();
};
