#pragma once
#include "show/VXColor.h"
#include <QList>
#include <QString>
#include <initializer_list>

class CFixture;
class CMatrix;
class CTavrexFile;

// Kind code of an effect, stored in show files; 6 to 9 are not used.
enum eEffect : int {
    effectNone = 0,
    effectGradient = 1,
    effectTrichro = 2,
    effectCurve = 3,
    effectPanTilt = 4,
    effectPreset = 5,
    effectMatrixAnim = 10,
    effectMatrixGif = 11,
    effectMatrixMedia = 12,
    effectMatrixText = 13
};

// Palette the new three-colour sequences and matrix animations start from.
extern const CVXColor defaultClrArray[10];

// Parameters of one lighting effect: the fixtures and beams it drives, the
// matrix it runs on and how long it lasts. Computed levels live in the effect
// generator, never here.
//
// Ownership: fixtures are never owned. A matrix whose own temporary flag is
// set (a selection matrix) belongs to the effect that holds it and is
// deep-copied with it; any other matrix is the patch's and only shared.
class CEffect {
public:
    int id = -1;   // ready-made effect this one was created from, -1 for the user's own
    int phase = 0; // percent of delay between successive beams
    int length = 0; // ms
    bool modified = false; // set by the editors; never saved, false in every copy
    const eEffect kind;
    CMatrix* matrix = nullptr;
    QList<CFixture*> fixtures;
    QList<bool> fixtureFlags;
    // Per driven beam, parallel: index of the beam in its fixture, the
    // fixture, selected in the effect. Row-major pixels for a matrix effect.
    QList<int> beamIndexes;
    QList<CFixture*> beamFixtures;
    QList<bool> beamFlags;

    virtual ~CEffect();
    CEffect(CEffect const&) = delete;
    CEffect& operator=(CEffect const&) = delete;

    virtual bool IsMatrixEffect() const { return false; }
    virtual bool IsColorEffect() const { return false; }
    virtual bool IsPanTiltEffect() const { return false; }
    virtual QString GetDefaultName() const;
    virtual void ReleaseMatrix();
    virtual void ReadEffect(CTavrexFile& file);
    virtual void WriteEffect(CTavrexFile& file);

    bool IsEffectChannel(int channelType, unsigned char channelNumber) const;
    void ReleaseFixtures();
    void CopyFixtures(CEffect* other);
    bool RemoveFixture(CFixture* fixture);
    bool Contains(QList<CFixture*>& list) const;

protected:
    explicit CEffect(eEffect effectKind) : kind(effectKind) {}
    // The CEffect part of a deep copy.
    explicit CEffect(CEffect const* src);

    // The matrix an effect holds after binding m: its own copy of a
    // temporary matrix, else m itself.
    static CMatrix* AdoptMatrix(CMatrix* m);
    // Deletes the matrix when the effect owns it, then forgets it.
    void DropMatrix();
    // names[value], or other for a value outside the list.
    static QString NameOf(int value, std::initializer_list<const char*> names, const char* other);
};

// Colour effects: kinds 1, 2 and 10 to 13.
class CColorEffect : public CEffect {
public:
    int intensity = 100;  // percent
    int saturation = 0;   // percent

    bool IsColorEffect() const override { return true; }
    bool IsPanTiltEffect() const override { return false; }
    void ReadEffect(CTavrexFile& file) override;
    void WriteEffect(CTavrexFile& file) override;

protected:
    explicit CColorEffect(eEffect effectKind) : CEffect(effectKind) {}
    explicit CColorEffect(CColorEffect const* src);
};

// Colour effects on the beam grid of a pixel matrix: kinds 10 to 13.
class CMatrixColorEffect : public CColorEffect {
public:
    int rows = 0;     // paint height of the bound matrix
    int columns = 0;  // paint width of the bound matrix
    int stepTime = 0; // ms per frame
    bool applyToSelection = false;
    bool tempMatrix = false; // follows the bound matrix's own temporary flag

    bool IsMatrixEffect() const override { return true; }
    void ReleaseMatrix() override;
    void ReadEffect(CTavrexFile& file) override;
    void WriteEffect(CTavrexFile& file) override;

    // Binds a matrix with its grid; null unbinds and keeps rows and columns.
    void SetMatrix(CMatrix* m);

protected:
    explicit CMatrixColorEffect(eEffect effectKind) : CColorEffect(effectKind) {}
    CMatrixColorEffect(eEffect effectKind, CMatrix* m, int frameTime);
    explicit CMatrixColorEffect(CMatrixColorEffect const* src);
};

// A deep copy by the copy constructor of the effect's kind; null for a null
// effect or a code that is not a kind.
CEffect* CopyEffect(CEffect const* effect);
