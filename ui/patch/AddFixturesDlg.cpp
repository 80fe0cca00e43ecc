/*
 * Drives the dialog that patches fixtures and edits one profile at a time. The edited profile is
 * held in pEditProfile, which UpdateProfile sets and New clears. Callbacks and signals wired in
 * the constructor carry changes from one tab to the other, and a tab switch copies the name
 * across. New, Open and closing first pass through MaybeSave, which can stop them. After a load or
 * a successful save MarkProfileKept stores the profile's serialized form, and WriteRecoveryCopy
 * compares against it to tell whether anything would be lost.
 */
#include "AddFixturesDlg.h"
#include "PatchTab.h"
#include "ProfilesList.h"
#include "base/Product.h"
#include "base/RecoveryCopy.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXFileDialog.h"
#include "base/widgets/VXMessageBox.h"
#include "files/VXFile.h"
#include "show/FixtureProfile.h"
#include "show/Show.h"
#include "ui/profile/ProfileTab.h"
#include <QAction>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>

namespace {
QString Word(int line)
{
    return CVXTranslate::GetVXWord(line);
}

// QScrollArea::setWidget reparents the tab, so from here on the scroll area owns and deletes it.
QScrollArea* Scrolled(QWidget* tab, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setWidget(tab);
    return area;
}
}

CAddFixturesDlg::CAddFixturesDlg(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    // pEditProfile is not a member of the dialog, so a value left from earlier use is cleared
    // before the tabs are built.
    pEditProfile = nullptr;
    setWindowTitle(Word(60));
    if (parent && parent->window())
        setPalette(parent->window()->palette());
    setAutoFillBackground(true);
    setMinimumSize(1000, 630);

    auto action = [this](QString const& file, int text, QKeySequence::StandardKey key) {
        auto* a = new QAction(QIcon(QStringLiteral(":/Tavrex/Images/Patch/") + file), Word(text), this);
        a->setShortcut(key);
        return a;
    };
    newAction = action(QStringLiteral("New.png"), 5, QKeySequence::New);
    openAction = action(QStringLiteral("Open.png"), 6, QKeySequence::Open);
    saveAction = action(QStringLiteral("Save.png"), 7, QKeySequence::Save);
    connect(newAction, &QAction::triggered, this, &CAddFixturesDlg::New);
    connect(openAction, &QAction::triggered, this, &CAddFixturesDlg::Open);
    connect(saveAction, &QAction::triggered, this, &CAddFixturesDlg::Save);
    toolBar = new QToolBar(this);
    toolBar->setIconSize(QSize(32, 32));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->addAction(newAction);
    toolBar->addAction(openAction);
    toolBar->addAction(saveAction);

    patchTab = new CPatchTab(this);
    profileTab = new CProfileTab(this);
    // The tabs meet here: the profile tab's copy-on-write asks the patch
    // tab's flag, and a renewed edited profile is what the patch tab patches.
    profileTab->isProfilePatched = [this] { return patchTab->editedProfilePatched; };
    connect(profileTab, &CProfileTab::editedProfileRenewed, patchTab, &CPatchTab::OnEditedProfileRenewed);
    patchTab->storeEditedProfile = [this] { profileTab->UpdateProfileParams(); };
    // UpdateProfile comes first, so both tabs have been given the new profile when
    // setCurrentIndex(1) fires OnTabChanged.
    connect(patchTab, &CPatchTab::profileImported, this, [this](CFixtureProfile* profile) {
        UpdateProfile(profile);
        tabs->setCurrentIndex(1);
    });

    tabs = new QTabWidget(this);
    tabs->addTab(Scrolled(patchTab, tabs), Word(61));
    tabs->addTab(Scrolled(profileTab, tabs), Word(59));
    // Connected only after the tabs are added, because QTabWidget emits currentChanged for the
    // first tab inserted. The constructor runs OnTabChanged(0) itself once everything exists.
    connect(tabs, &QTabWidget::currentChanged, this, &CAddFixturesDlg::OnTabChanged);

    buttons = new QDialogButtonBox(Qt::Horizontal, this);
    QPushButton* ok = buttons->addButton(Word(258), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(Word(259), QDialogButtonBox::RejectRole);
    // Push buttons in a QDialog are auto-default, so without these two calls Enter could press Ok
    // or Cancel.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    defaultButton = new QPushButton(this);
    defaultButton->setFixedWidth(0);
    defaultButton->setDefault(true);
    // With ActionRole the button box emits neither accepted() nor rejected() when this button is
    // pressed.
    buttons->addButton(defaultButton, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(tabs, 1);
    layout->addSpacing(6);
    layout->addWidget(buttons);

    OnTabChanged(0);
}

void CAddFixturesDlg::InsertFixture(CFixture* fixture)
{
    patchTab->InsertFixture(fixture);
}

void CAddFixturesDlg::InsertMatrix(CMatrix* matrix)
{
    patchTab->InsertMatrix(matrix);
}

CPatchLists& CAddFixturesDlg::Lists()
{
    return patchTab->lists;
}

void CAddFixturesDlg::UpdateProfile(CFixtureProfile* profile)
{
    if (!profile)
        return;
    pEditProfile = profile;
    if (pShow) {
        pShow->profiles.append(profile);
        pShow->editedProfiles.append(profile);
    }
    patchTab->editedProfilePatched = false;
    const QString name = QFileInfo(profile->path).completeBaseName();
    profileTab->UpdateProfile(name);
    patchTab->UpdateProfile(name);
    // The baseline is taken last, because ProfileImage runs the profile tab's updates and needs
    // the new profile loaded there.
    MarkProfileKept();
}

// The name typed on the tab being left is carried to the tab being shown. The visible tab
// therefore holds the current name, which is why SaveProfile reads it from there.
void CAddFixturesDlg::OnTabChanged(int index)
{
    if (index == 0) {
        patchTab->nameEdit->setText(profileTab->m_pNameEdit->text());
        patchTab->ClearSelection();
        // Mode 1 works on listProfile, any other mode on the edited profile. The choice is renewed
        // here because pEditProfile may have been replaced while the other tab was in front.
        patchTab->curProfile = patchTab->mode == 1 ? patchTab->listProfile : pEditProfile;
        patchTab->Update1stChan(false);
        patchTab->UpdateNbFixt();
        patchTab->UpdateToolBar();
    } else if (index == 1) {
        profileTab->m_pNameEdit->setText(patchTab->nameEdit->text());
    }
}

// With Save chosen, a profile that has nothing to write also lets the caller go on, since Save()
// is false only for SaveOutcome::Abandoned.
bool CAddFixturesDlg::MaybeSave()
{
    if (!pEditProfile)
        return true;
    const int button = VXWarningButtons(this, kProductName, QStringLiteral("%1 %2").arg(Word(154), Word(80)),
                                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    if (button == QMessageBox::Save)
        return Save(); // a cancelled or failed save keeps the dialog and its edits
    return button == QMessageBox::Discard;
}

// Not a pure read: the profile tab first brings channel indexes and beam positions up to date,
// then the profile is serialized in memory. Without an edited profile the result is empty.
QByteArray CAddFixturesDlg::ProfileImage()
{
    if (!pEditProfile)
        return QByteArray();
    profileTab->UpdateChannelIndexes();
    profileTab->UpdateBeamPositions();
    CVXFile file;
    file.Init();
    file.WriteProfile(pEditProfile, true);
    return file.doc.toByteArray(1);
}

void CAddFixturesDlg::MarkProfileKept()
{
    keptProfile = pEditProfile;
    keptImage = ProfileImage();
}

QString CAddFixturesDlg::WriteRecoveryCopy(QString& error)
{
    error.clear();
    CVXMode* mode = pEditProfile ? pEditProfile->GetCurMode() : nullptr;
    // A pointer other than keptProfile counts as a change at once. Only the same profile is
    // serialized again and compared byte for byte with the baseline.
    if (!mode || mode->channels.isEmpty() || (pEditProfile == keptProfile && ProfileImage() == keptImage))
        return QString();
    // The path is the library's relative one, or a file's outside it.
    const QFileInfo file(pEditProfile->path);
    // canonicalFilePath resolves links and is empty for a path that does not exist. A relative
    // profile path, or a folder that is gone, leaves folder empty and so counts as inside the
    // library.
    const QString library = QFileInfo(QStringLiteral("Profiles")).canonicalFilePath();
    const QString folder = file.isAbsolute() ? QFileInfo(file.absolutePath()).canonicalFilePath() : QString();
    // The added slash keeps sibling folders apart: with the library at /data/Profiles,
    // /data/Profiles/Spots is inside and /data/Profiles2 is not.
    const bool inLibrary = folder.isEmpty()
                           || (!library.isEmpty() && (folder == library || folder.startsWith(library + QLatin1Char('/'))));
    const QString base = file.completeBaseName().isEmpty() ? QStringLiteral("Untitled") : file.completeBaseName();
    CVXFile document;
    document.Init();
    document.WriteProfile(pEditProfile, true);
    QByteArray bytes;
    if (!document.FileBytes(base + QStringLiteral(".kvp"), bytes, error))
        return QString();
    // The leading :: is needed, because this member function hides the free function of the same
    // name.
    return ::WriteRecoveryCopy(RecoveryFolders(inLibrary ? QString() : folder), base, QStringLiteral("kvp"), bytes,
                             error);
}

void CAddFixturesDlg::New()
{
    if (!MaybeSave())
        return;
    // Cleared before the resets, so the tabs no longer find the old profile there. The object is
    // not deleted, as the show's lists may still hold it.
    pEditProfile = nullptr;
    profileTab->ResetProfile();
    patchTab->ResetProfile();
}

void CAddFixturesDlg::Open()
{
    if (!MaybeSave())
        return;
    QString path = VXGetOpenFileName(this, QStringLiteral("Open profile"), QStringLiteral("Profiles"),
                                     QStringLiteral("Profiles (*.kvp *.vxp)"));
    if (path.isEmpty())
        return;
    // A file that cannot be read is said so; the profile open stays.
    auto* profile = new CFixtureProfile;
    if (!profile->Open(path, false)) {
        // UpdateProfile has not registered this profile with the show yet, so nothing else refers
        // to it and it can be deleted here.
        delete profile;
        VXWarning(this, Word(69), ProfileFault(path) + QLatin1Char('\n') + QDir::toNativeSeparators(path));
        return;
    }
    UpdateProfile(profile);
}

bool CAddFixturesDlg::Save()
{
    return SaveProfile() != SaveOutcome::Abandoned;
}

CAddFixturesDlg::SaveOutcome CAddFixturesDlg::SaveProfile()
{
    CVXMode* mode = pEditProfile ? pEditProfile->GetCurMode() : nullptr;
    if (!mode || mode->channels.isEmpty())
        return SaveOutcome::Nothing;
    const QString name = tabs->currentIndex() == 1 ? profileTab->m_pNameEdit->text() : patchTab->nameEdit->text();
    const QString proposed = QStringLiteral("Profiles/") + (name.isEmpty() ? QStringLiteral("Untitled") : name);
    // The suffix picks the file's encoding, and Open lists only these.
    const QString path = VXGetSaveFileName(this, QStringLiteral("Save profile"), proposed,
                                           QStringLiteral("Profiles (*.kvp)"), QStringLiteral("kvp"));
    if (path.isEmpty())
        return SaveOutcome::Abandoned;
    // The same two updates as in ProfileImage, so that the file and the baseline taken after it
    // describe the same state.
    profileTab->UpdateChannelIndexes();
    profileTab->UpdateBeamPositions();
    // Remembered so that a failed SaveAs leaves the profile tied to its earlier file.
    const QString oldPath = pEditProfile->path;
    if (!pEditProfile->SaveAs(path)) {
        pEditProfile->path = oldPath;
        VXWarning(this, Word(69), Word(71));
        return SaveOutcome::Abandoned;
    }
    patchTab->UpdateProfile(QFileInfo(path).completeBaseName());
    MarkProfileKept();
    // Saved into the folder the library shows, it is listed at once.
    patchTab->RefreshLibrary();
    return SaveOutcome::Written;
}

// Both accept() and reject() end here. Returning without calling QDialog::done keeps the dialog
// open and emits nothing. The fixture check precedes the save question, so a refused Ok does not
// first ask about the profile.
void CAddFixturesDlg::done(int result)
{
    if (result == QDialog::Accepted) {
        // Refused before anything is handed over: the pending patch stays.
        QList<CFixture*> removed = patchTab->lists.removedFixtures;
        if (!removed.isEmpty() && pShow && !pShow->CanRemoveFixtures(removed)) {
            VXWarning(this, Word(70), Word(424) + QLatin1Char('\n') + Word(425));
            return;
        }
    }
    if (MaybeSave())
        QDialog::done(result);
}

// Closing the window does not go through done(), so the save question is asked here. rejected() is
// emitted by hand because the creator waits for it to learn that the dialog has ended.
void CAddFixturesDlg::closeEvent(QCloseEvent* event)
{
    if (!MaybeSave()) {
        event->ignore();
        return;
    }
    event->accept();
    emit rejected();
}
