#pragma once
#include "PatchRecords.h"
#include <QDialog>

class CFixtureProfile;
class CPatchTab;
class CProfileTab;
class QAction;
class QDialogButtonBox;
class QPushButton;
class QTabWidget;
class QToolBar;

// The modeless "Add profile(s)" dialog over a pending patch: the Patch tab
// and the Profile tab, with New, Open and Save for the edited profile. It
// emits accepted() or rejected() when closed and is deleted by its creator,
// who reads the patch tab's lists on Ok. Only profiles reach the show before
// that: every profile the dialog uses is registered in the show's profile
// list and pending list at once.
class CAddFixturesDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAddFixturesDlg(QWidget* parent);

    // An existing fixture, or matrix, entered as an old patch record.
    void InsertFixture(CFixture* fixture);
    void InsertMatrix(CMatrix* matrix);
    CPatchLists& Lists();

    // Makes the profile the edited one (registered with the show), shown in both tabs.
    void UpdateProfile(CFixtureProfile* profile);
    // Asks whether to save the edited profile; true when the caller may go on
    // (saved, discarded, or no edited profile).
    bool MaybeSave();
    // On a quit by signal, with nobody to ask: the edited profile, when it
    // changed since it was opened or saved, written under a free name beside
    // its file, or where recovery copies go when that is in the library (whose
    // list would take it for a profile of the rig). The path written; empty
    // when there was nothing to keep, or with why in error when it failed.
    QString WriteRecoveryCopy(QString& error);

    QAction* newAction;
    QAction* openAction;
    QAction* saveAction;
    QToolBar* toolBar;
    QTabWidget* tabs;
    CPatchTab* patchTab;
    CProfileTab* profileTab;
    QDialogButtonBox* buttons;
    QPushButton* defaultButton; // width 0: Enter presses nothing

public slots:
    void New();
    void Open();
    // True when the profile was written (or there was nothing to write).
    bool Save();
    void OnTabChanged(int index);
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class SaveOutcome { Nothing, Written, Abandoned };
    SaveOutcome SaveProfile();
    // The edited profile as its file holds it, the tabs' edits taken in.
    QByteArray ProfileImage();
    // The edited profile, as opened or saved, to tell a change from.
    void MarkProfileKept();

    CFixtureProfile* keptProfile = nullptr;
    QByteArray keptImage;
};
