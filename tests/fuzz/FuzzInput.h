#pragma once
// What every fuzz target shares: the input taken piece by piece, and a
// scratch folder for the readers that open files by path.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

// Under the sanitizers, which own malloc and make every reader several
// times slower: GCC says so by __SANITIZE_ADDRESS__, clang by __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_SANITIZED 1
#endif
#endif
#if !defined(FUZZ_SANITIZED)
#define FUZZ_SANITIZED 0
#endif

class CFuzzInput {
public:
    CFuzzInput(const uint8_t* data, std::size_t size) : data(data), size(size) {}

    bool AtEnd() const { return at >= size; }
    // 0 once the input is used up.
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    int Below(int n) { return n > 0 ? Byte() % n : 0; }
    // Up to n bytes, fewer at the end.
    QByteArray Bytes(std::size_t n);
    // A piece whose length the first byte gives.
    QByteArray Piece() { return Bytes(Byte()); }
    QByteArray Rest() { return Bytes(size - at); }

private:
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

// The application object a target needs (offscreen for a GUI one).
void InitFuzzApplication(bool gui);
// Lowers the document limits that cost memory or time to reach, so that an
// input past them is refused within the replay's bounds; the checks are
// the same.
void UseFuzzLimits();
// A path in a folder of this process that is removed at exit.
QString ScratchPath(QString const& name);
// The file at path holds bytes, and nothing else.
void WriteScratch(QString const& path, QByteArray const& bytes);

// Storages of a document file as the fuzz targets write it: the XML text
// given, packed as the program writes a show, as hex text, or the input as
// the whole file, so that the decoders see hostile bytes as well.
enum { StoreCompressed, StoreHex, StoreRaw, StoreCount };
QByteArray StoreDocument(QByteArray const& xml, int storage);
