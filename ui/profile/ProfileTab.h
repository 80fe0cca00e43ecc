#pragma once
#include <QList>
#include <QWidget>
#include <functional>

class CBeamItem;
class CBeamsView;
class CChannelsList;
class CFixtureProfile;
class CProfileChannelsWnd;
class CVXChannel;
class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QToolBar;

// The "Profile" tab: picture, shape, beams and the channels of the edited
// profile's current mode. Edits go straight into pEditProfile; once the patch
// tab has patched fixtures with it, the next change of its channels moves the
// editor to a fresh copy so that those fixtures keep theirs.
class CProfileTab : public QWidget {
    Q_OBJECT
public:
    explicit CProfileTab(QWidget* parent);
    ~CProfileTab() override;

    void ResetProfile();
    void UpdateProfile(QString const& name);
    void UpdateProfileParams();
    void UpdateChannelIndexes();
    void UpdateBeamPositions();
    void UpdateBeamPos();
    void UpdateNbBeams();
    void UpdateNbChannels();
    bool CheckProfile();
    void CreateProfile();
    void EnsureChannelVisible(int index);
    void UpdateToolBar();
    QString GetPicture() const;
    int GetPictureIndex() const;

    // The patch tab's flag "edited profile patched", read by copy-on-write.
    // Empty: never patched.
    std::function<bool()> isProfilePatched;

    QLineEdit* m_pNameEdit;
    QLineEdit* m_pNbChannelsEdit;
    QComboBox* m_pBeamCombo;
    QPushButton* m_pAssignButton;
    QTabWidget* m_pCategoryTab;
    QList<QListWidget*> m_pictureLists;
    QListWidget* m_pShapeList;
    CBeamsView* m_pBeamsView;
    QScrollArea* m_pBeamsScroll;
    QList<CBeamItem*> m_beamItems; // mirrors the view's items
    QSpinBox* m_pCountBox;
    CChannelsList* m_pChannelsList;
    QToolBar* m_pToolBar;
    CProfileChannelsWnd* m_pChannelsWnd;
    QScrollArea* m_pChannelsScroll;
    int m_paletteRow = -1;
    int m_selectedChannel = -1;
    CVXChannel* m_pClipboard = nullptr;
    QAction* m_pAddAction;
    QAction* m_pRemoveAction;
    QAction* m_pUpdateAction;
    QAction* m_pCopyAction;
    QAction* m_pPasteAction;
    QList<QAction*> m_kindActions; // Undef, Macro, Control

signals:
    // The edited profile is a new object: the patch tab clears its flag
    // "edited profile patched" and goes back to patching the current profile.
    void editedProfileRenewed();

public slots:
    void Add();
    void Remove();
    void Update();
    void UpdateIcon();
    void Copy();
    void Paste();
    void OnFixtChanged(QListWidgetItem* item);
    void OnShapeChanged(QListWidgetItem* item);
    void OnChannelChanged(QListWidgetItem* item);
    void OnBeamNumberChanged(int index);
    void OnAssignBeams();

private:
    void RegisterProfile(CFixtureProfile* profile);
};
