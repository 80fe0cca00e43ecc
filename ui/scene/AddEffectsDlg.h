#pragma once
#include <QDialog>
#include <QList>

class QTableWidget;

// Offers the ready-made effects that suit newly patched fixtures: one
// checked row per proposal. The caller fills the four family lists, runs
// the dialog and creates every entry still true.
class CAddEffectsDlg : public QDialog {
    Q_OBJECT
public:
    enum Family { Preset, Trichro, Matrix, PanTilt, NbFamilies };

    explicit CAddEffectsDlg(QWidget* parent);

    void InitTable();
    void AddPresetEffect(int& row, int index, QString const& name) { AddEffect(Preset, row, index, name); }
    void AddTrichroEffect(int& row, int index, QString const& name) { AddEffect(Trichro, row, index, name); }
    void AddMatrixEffect(int& row, int index, QString const& name) { AddEffect(Matrix, row, index, name); }
    void AddPanTiltEffect(int& row, int index, QString const& name) { AddEffect(PanTilt, row, index, name); }

    QTableWidget* pTable = nullptr;
    bool bHasRows = false;
    // Per family, entry i proposes row i of the family's name table.
    QList<bool> presets;
    QList<bool> trichros;
    QList<bool> matrices;
    QList<bool> panTilts;

public slots:
    void OnCheckPresetEffect(int state) { OnCheckEffect(Preset, state); }
    void OnCheckTrichroEffect(int state) { OnCheckEffect(Trichro, state); }
    void OnCheckMatrixEffect(int state) { OnCheckEffect(Matrix, state); }
    void OnCheckPanTiltEffect(int state) { OnCheckEffect(PanTilt, state); }

private:
    QList<bool>& List(Family family);
    void AddEffect(Family family, int& row, int index, QString const& name);
    void OnCheckEffect(Family family, int state);
};
