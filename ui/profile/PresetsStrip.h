/*
 * Declares the strip that edits one channel's presets and the row widget it is made of. Rows write
 * straight into the channel's presets and reach back into the strip for anything that concerns
 * their neighbours, which is why their data members are public. The strip keeps rows and presets
 * in the same order and reports changes of selection or content through selChanged.
 */
#pragma once
#include <QList>
#include <QPixmap>
#include <QWidget>
#include <functional>

class CEditChannelDlg;
class CProfilePresetsWnd;
class CVXChannel;
class CVXPreset;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// A preset picture named by a profile or a source list: resources, or a path
// relative to the working folder under "System/" without "..". Anything else,
// like a missing file, gives the empty picture.
QPixmap LoadPresetPicture(QString const& path);

// One preset of the strip: picture, name, DMX start, default and end.
class CProfilePresetCtrl : public QWidget {
    Q_OBJECT
public:
    CProfilePresetCtrl(CVXPreset* preset, CVXChannel* channel, QPixmap const& picture, CProfilePresetsWnd* strip);

    void UpdateValues();
    void SetPicture(QPixmap const& picture);

    QPixmap m_picture;
    CVXPreset* m_pPreset;
    CVXChannel* m_pChannel;
    // Also the parent widget, which frees the row.
    CProfilePresetsWnd* m_pStrip;
    bool m_bSelected = false;
    // From the same clock that OnPresetDelete compares with.
    qint64 m_created;
    QLineEdit* m_pNameEdit;
    QLineEdit* m_pStartEdit;
    QLineEdit* m_pDefaultEdit;
    QLineEdit* m_pEndEdit;
    QCheckBox* m_pDefaultCheck;
    // Null in rows that were built for a kind other than gobo.
    QCheckBox* m_pRotaryCheck = nullptr;
    QCheckBox* m_pShakeCheck = nullptr;
    QPushButton* m_pDeleteButton;

public slots:
    void OnNameChanged();
    void OnStartChanged();
    void OnEndChanged();
    void OnDefaultChanged();
    void OnDefaultPresetChanged(int state);
    void OnPresetRotaryChanged(int state);
    void OnPresetShakeChanged(int state);
    void OnPresetDelete();

protected:
    void paintEvent(QPaintEvent*) override;
};

// The presets of one channel, the first (lowest range) at the bottom.
class CProfilePresetsWnd : public QWidget {
    Q_OBJECT
public:
    CProfilePresetsWnd(CVXChannel* channel, QWidget* dialog);
    ~CProfilePresetsWnd() override;

    // On false the caller keeps ownership of preset and row.
    bool InsertPreset(int& index, CVXPreset* preset, CProfilePresetCtrl* row);
    void InsertDropPreset(int index, int type, QString const& name, QString const& iconPath, int effectType,
                          int colour1, int colour2, int colour3, int colour4, QPixmap const& picture);
    void UpdateCurrentPreset(int index, int type, QString const& iconPath, int effectType, int colour1, int colour2,
                             int colour3, int colour4, QPixmap const& picture);
    void InsertExistingPreset(int index);
    void DeletePreset(CProfilePresetCtrl* row);
    void DeleteSelectedPresets();
    void UpdateRows();
    void StartDragging(int index, bool copy);
    QRect TargetSquare(QPoint const& p) const;
    int FindPreset(QPoint const& p) const;

    QWidget* m_pDialog;
    CVXChannel* m_pChannel;
    // Row i belongs to preset i of the channel.
    QList<CProfilePresetCtrl*> m_rows;
    // Indexes into m_rows in the order they were pressed, possibly with duplicates.
    QList<int> m_selection;
    // Last result of SetPresetStart or SetPresetEnd, handed to PlacePresetRange; -1 until a start
    // or end has been edited.
    int m_rangeWidth = -1;
    // Highlighted drop area. The negative size makes it invalid, which means no highlight.
    QRect m_rcTarget{0, 0, -1, -1};
    // Set for the length of a drag. In a move the preset is out of the channel and held by the
    // strip; in a copy it first points at the original, which the channel still owns.
    CVXPreset* m_pMovedPreset = nullptr;
    CProfilePresetCtrl* m_pMovedRow = nullptr;
    bool m_bDragStarted = false;
    bool m_bCopyDrag = false;

signals:
    void selChanged();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QVBoxLayout* m_pLayout;
    void Relayout();
    void SelectOnly(CProfilePresetCtrl* row);
};
