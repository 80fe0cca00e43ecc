#pragma once
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>

class CProfileTab;
class CVXChannel;
class CVXMode;
class QCheckBox;
class QDrag;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;

// The "image/vx-channel" drag payload: a picture and a channel type, the
// four group entries standing for their first channel's type.
struct CChannelPayload {
    static const QString mimeType;
    QPixmap picture;
    qint32 type = 0;
    QByteArray Write() const;
    bool Read(QByteArray const& data);
};

// Runs a prepared channel drag; tests drop it themselves. Empty: QDrag::exec.
extern std::function<Qt::DropAction(QDrag&, Qt::DropActions)> execChannelDrag;

// The palette of channel kinds the user drags onto the strip.
class CChannelsList : public QListWidget {
    Q_OBJECT
public:
    explicit CChannelsList(QWidget* parent);
    void CreateIcons();
    void AddChannel(int type);
    bool GetCurrentParams(QPixmap& picture, int& type) const;

protected:
    void startDrag(Qt::DropActions actions) override;
};

// One cell of a strip column; paints from the channel it holds.
class CProfileChannelCell : public QWidget {
public:
    enum Kind { Index, Icon, Beam, Presets };
    CProfileChannelCell(Kind kind, CVXChannel* channel, QWidget* parent);
    Kind m_kind;
    CVXChannel* m_pChannel;
    QPixmap m_picture; // icon cell only
    // The beam cell's text: " All" or " 1,3".
    QString BeamText() const;

protected:
    void paintEvent(QPaintEvent*) override;
};

class CProfileChannelsWnd;

// One column of the strip: a channel's position, name, 16-bit switch,
// picture, beams and preset count, with its edit and delete buttons.
class CProfileChannelCtrl : public QWidget {
    Q_OBJECT
public:
    CProfileChannelCtrl(CVXChannel* channel, QPixmap const& picture, CProfileChannelsWnd* strip);

    void UpdateChannel(QPixmap const& picture);
    // Points the column and its cells at another channel object.
    void Bind(CVXChannel* channel);

    bool m_bSelected = false;
    QPixmap m_picture;
    CVXChannel* m_pChannel;
    qint64 m_created; // ms on the clock below
    CProfileChannelsWnd* m_pStrip;
    QLineEdit* m_pNameEdit;
    QCheckBox* m_pCheck;
    QPushButton* m_pEditButton;
    QPushButton* m_pDeleteButton;
    CProfileChannelCell* m_pIndexCell;
    CProfileChannelCell* m_pIconCell;
    CProfileChannelCell* m_pBeamCell;
    CProfileChannelCell* m_pPresetsCell;

    // Milliseconds for the press guard of the two buttons; tests set it.
    static std::function<qint64()> clock;
    static const int guardMs = 500;

public slots:
    void OnNameChanged();
    void OnCheck16Bits(int state);
    void OnChannelEdit();
    void OnChannelDelete();

private:
    // The channel editor on a copy of the channel; Ok swaps the copy in.
    void EditPresets();

protected:
    void paintEvent(QPaintEvent*) override;
};

// The channels of the edited mode, one column each, left to right.
class CProfileChannelsWnd : public QWidget {
    Q_OBJECT
public:
    explicit CProfileChannelsWnd(CProfileTab* tab);
    ~CProfileChannelsWnd() override;

    void ResetProfile();
    void UpdateProfile();
    void InsertChannel(int index, CVXChannel* channel, CProfileChannelCtrl* column);
    void InsertDropChannels(int index, int type, QPixmap const& picture);
    void InsertDropChannel(int index, int type, QPixmap const& picture);
    void UpdateCurrentChannel(int index, int type, QPixmap const& picture);
    void InsertExistingChannel(int index);
    void DeleteChannel(CProfileChannelCtrl* column);
    void Switch16BitsChannelState(CProfileChannelCtrl* column, CVXChannel* channel, bool on);
    void UpdateChannel(CProfileChannelCtrl* column, CVXChannel* channel);
    QRect TargetSquare(QPoint const& p) const;
    void StartDragging(int index, bool copy);
    int FindChannel(QPoint const& p) const;
    int FindDropChannel(QPoint const& p);
    // Copy-on-write before the shown channels change: when the tab moved to a
    // fresh copy of a patched profile, the strip follows it. True then.
    bool CheckProfile();

    CProfileTab* m_pTab;
    CVXMode* m_pMode = nullptr;
    QList<CProfileChannelCtrl*> m_columns;
    QRect m_rcTarget{0, 0, -1, -1};
    CVXChannel* m_pMovedChannel = nullptr;
    CProfileChannelCtrl* m_pMovedColumn = nullptr;
    int m_pressedIndex = -1;
    bool m_bDragStarted = false;
    bool m_bCopyDrag = false;

    // Runs the context menu; tests pick an action. Empty: QMenu::exec.
    static std::function<QAction*(QMenu&, QPoint const&)> execMenu;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QHBoxLayout* m_pLayout;
    void RebindColumns();
    void RelayoutFrom(int index);
};
