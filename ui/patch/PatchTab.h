#pragma once
#include "PatchRecords.h"
#include <QList>
#include <QWidget>
#include <functional>

class CDipSwitchCtrl;
class CFixtureProfile;
class CPatchWnd;
class CProfilesList;
class CVXTabWidget;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolBar;
class CMatrixDlg;
class CDrawMatrix;

// The "Patch" tab of the add-profiles dialog: the profile to patch (the
// edited profile, or a copy of a library profile), the addressing controls
// and one grid per universe over the pending patch. Nothing here reaches the
// show's patch: the fixtures window reads the lists on Ok.
class CPatchTab : public QWidget {
    Q_OBJECT
public:
    explicit CPatchTab(QWidget* dialog);
    ~CPatchTab() override;

    // Existing patch, entered while the dialog opens.
    void InsertFixture(CFixture* fixture);
    void InsertMatrix(CMatrix* matrix);

    void SetFixtName(CDrawFixture* record, QString const& base);
    void Update1stChan(bool selectFirst);
    void UpdateNbFixt();
    void UpdateToolBar();
    // Fixtures of channelCount channels that fit one after another from the
    // place before an occupied channel or the end of the last universe;
    // endAddress: absolute address of the first start that cannot be used.
    int GetNbFixtMax(int firstChannel, int channelCount, int universe, int& endAddress) const;
    bool IsFreePlace(int universe, int first, int count) const;
    bool UpdateBeforePatch(QString& name);
    void UpdateProfile(QString const& name);
    void ResetProfile();
    // A registered copy of the list profile becomes the current profile (a drop).
    void AddNewListProfile();
    // The edited profile is a new object: not patched yet, patched in mode 0.
    void OnEditedProfileRenewed();
    void ClearSelection();
    void RepaintGrids();

    // Selection and moves, for the universe grids. The saved places stay
    // parallel to the selection: where each record was when it was selected
    // or the move began.
    CDrawFixture* FixtureAt(int universe, int channel) const;
    void Select(CDrawFixture* record, bool toggle, bool wholeMatrix, bool clearFirst);
    void UpdateSelectedAdresses();
    void RestoreSelectedAdresses(int universe);
    void MoveSelectedFixtures(int universe, int offset);
    void SetCurrentUniverse(int universe);
    // The record's channels are free in the universe, moving records aside.
    bool IsSpaceFree(int universe, CDrawFixture const* record) const;

    QWidget* dialog;
    int nbUniverses;
    bool busy = false;
    bool editedProfilePatched = false;
    bool listCopyNeeded = false;
    bool universeSwitch = false;
    QString libraryFolder;
    int mode = 0; // 0: the edited profile; 1: the library's

    QComboBox* universeCombo;
    QComboBox* firstChanCombo;
    QSpinBox* countSpin;
    QPushButton* matrixButton;
    QPushButton* patchButton;
    QLabel* manufacturerLabel;
    QComboBox* manufacturerCombo;
    CProfilesList* profilesList;
    QLabel* libraryNote;
    QToolBar* toolBar;
    CDipSwitchCtrl* dipSwitch;
    CVXTabWidget* universeTabs;
    QList<CPatchWnd*> grids;
    QAction* copyAction;
    QAction* pasteAction;
    QAction* renameAction;
    QAction* removeAction;
    QAction* importAction;
    QAction* updateAction;
    QAction* editMatrixAction;
    CFixtureProfile* curProfile = nullptr;  // not owned
    CFixtureProfile* listProfile = nullptr; // owned
    CFixtureProfile* listCopy = nullptr;    // the show's; patched until another entry is chosen
    QRadioButton* radioCurrent;
    QRadioButton* radioList;
    QLineEdit* nameEdit;
    QList<int> savedAddresses;
    QList<int> savedUniverses;
    CPatchLists lists; // fixtures, matrices and the removals, owned
    QList<CDrawFixture*> selection;
    QList<CDrawFixture*> copyBuffer;

    // Stores the profile tab's channel indexes and beam positions into the
    // edited profile before it is patched; set by the dialog.
    std::function<void()> storeEditedProfile;

    // Runs the matrix dialog modally; tests answer here. Empty: exec().
    static std::function<int(CMatrixDlg&)> runMatrixDlg;
    // The id base of a matrix's members: the smallest k from 1 with no other
    // record's id in [k, k + count - 1].
    int MatrixIdBase(int matrixId, int count) const;
    // Rename's input; tests answer here. Empty: QInputDialog.
    static std::function<bool(QWidget*, QString const& title, QString const& label, QString& text)> getText;

signals:
    // Import from the selection: the copy is to become the edited profile.
    void profileImported(CFixtureProfile* profile);

public slots:
    void Copy();
    void Paste();
    void Rename();
    void Remove();
    void OnNameEdited(QString const& text);
    void OnTabChanged(int index);
    void OnUniverseChanged(int index);
    void On1stChanChanged(int index);
    void OnNbFixtChanged(int value);
    void OnPatch();
    void OnRadioCurrent();
    void OnRadioList();
    void ImportProfileFromSelection();
    void UpdateSelectionProfiles();
    void OnManufacturerChanged(int index);
    // Lists the shown library folder again, its selection kept: a profile
    // was written into the library.
    void RefreshLibrary();
    void OnImportProfile();
    void OnSelProfileChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void OnSelProfileDblClicked(QListWidgetItem* item);
    void EditMatrix();
    void OnMatrix();

private:
    // Applies an accepted matrix dialog to a new (matrix null) or an edited matrix.
    bool ApplyMatrix(CMatrixDlg& dlg, CDrawMatrix* matrix, CFixtureProfile* profile, QString const& base);
    void Refresh();
    void SetMode0();
    // The shown folder's profiles and sub-folders.
    void FillLibrary();
    CFixtureProfile* RegisterCopy(CFixtureProfile const* source);
};
