#pragma once
#include <QByteArray>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

// Counts the changes that can alter what a step writes: any record's levels
// (every write access counts), records made or deleted, and the patch. A
// step's ready image of its levels holds while the count stays the same.
// Records are only touched on the GUI thread.
class CStepChanges {
public:
    static unsigned long long Count() { return count; }
    static void Note() { ++count; }

    // Writes to records of which no image is made (a fade-out copy being
    // filled) leave the images made before them current: the count is set
    // back once they are done. No image may be made meanwhile.
    class Unseen {
    public:
        Unseen() = default;
        ~Unseen() { count = at; }
        Unseen(Unseen const&) = delete;
        Unseen& operator=(Unseen const&) = delete;

    private:
        const unsigned long long at = count;
    };

private:
    static inline unsigned long long count = 1;
};

// The levels of a step record. A show holds millions of records of a few
// channels each: up to Local levels are kept in the record itself, so that
// reading a step's levels touches no other block and a record costs no heap
// block of its own. More levels take a heap block, whose address then takes
// the place of the levels. The byte-array calls the records need, with the
// same meaning.
class CLevelBytes {
public:
    static constexpr int Local = 8;

    CLevelBytes() = default;
    CLevelBytes(QByteArray const& bytes) { append(bytes.constData(), bytes.size()); }
    CLevelBytes(CLevelBytes const& other) { append(other.constData(), other.count); }
    CLevelBytes& operator=(CLevelBytes const& other)
    {
        // A block of the capacity the count needs is kept.
        if (this != &other) {
            SetCount(other.count);
            std::memcpy(data(), other.constData(), size_t(count));
        }
        return *this;
    }
    CLevelBytes& operator=(QByteArray const& bytes)
    {
        clear();
        append(bytes.constData(), bytes.size());
        return *this;
    }
    ~CLevelBytes()
    {
        CStepChanges::Note();
        if (count > Local)
            std::free(Heap());
    }

    int size() const { return count; }
    bool isEmpty() const { return count == 0; }
    char* data()
    {
        CStepChanges::Note();
        return count > Local ? Heap() : store;
    }
    char const* data() const { return constData(); }
    char const* constData() const { return count > Local ? Heap() : store; }
    char* begin() { return data(); }
    char* end() { return data() + count; }
    char const* begin() const { return constData(); }
    char const* end() const { return constData() + count; }
    char& operator[](int k) { return data()[k]; }
    char operator[](int k) const { return constData()[k]; }

    void clear() { SetCount(0); }
    void truncate(int n)
    {
        if (n >= 0 && n < count)
            SetCount(n);
    }
    void fill(char value) { std::fill(begin(), end(), value); }
    void resize(int n, char value = 0)
    {
        const int old = count;
        SetCount(std::max(0, n));
        if (count > old)
            std::memset(data() + old, value, size_t(count - old));
    }
    void append(char value) { append(&value, 1); }
    void append(QByteArray const& bytes) { append(bytes.constData(), bytes.size()); }
    void append(char const* bytes, int n)
    {
        if (n <= 0)
            return;
        const int old = count;
        SetCount(old + n);
        std::memcpy(data() + old, bytes, size_t(n));
    }

    QByteArray toByteArray() const { return QByteArray(constData(), count); }
    QByteArray toHex() const { return toByteArray().toHex(); }
    operator QByteArray() const { return toByteArray(); }
    bool operator==(QByteArray const& bytes) const
    {
        return bytes.size() == count && std::memcmp(bytes.constData(), constData(), size_t(count)) == 0;
    }
    bool operator!=(QByteArray const& bytes) const { return !(*this == bytes); }

private:
    // The levels, or past Local levels the address of their block (which
    // holds Capacity(count) bytes). Bytes, not a pointer, so that the type
    // asks no 8-byte alignment and a record packs tightly around it.
    char store[Local];
    int count = 0;

    char* Heap() const
    {
        char* p;
        std::memcpy(&p, store, sizeof p);
        return p;
    }
    void SetHeap(char* p) { std::memcpy(store, &p, sizeof p); }
    static int Capacity(int n)
    {
        int capacity = Local * 2;
        while (capacity < n)
            capacity *= 2;
        return capacity;
    }
    static char* Allocate(int n)
    {
        auto* p = static_cast<char*>(std::malloc(size_t(Capacity(n))));
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    // Moves the levels between the record and a block as the count crosses Local.
    void SetCount(int n)
    {
        static_assert(sizeof(char*) <= Local, "a block's address fits in place of the levels");
        CStepChanges::Note();
        if (count <= Local && n <= Local) {
            count = n;
        } else if (count <= Local) {
            char* block = Allocate(n);
            std::memcpy(block, store, size_t(count));
            SetHeap(block);
            count = n;
        } else if (n <= Local) {
            char* block = Heap();
            std::memcpy(store, block, size_t(n));
            std::free(block);
            count = n;
        } else {
            if (Capacity(n) != Capacity(count)) {
                char* block = Allocate(n);
                std::memcpy(block, Heap(), size_t(std::min(count, n)));
                std::free(Heap());
                SetHeap(block);
            }
            count = n;
        }
    }
};
