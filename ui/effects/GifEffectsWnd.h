#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QMovie;
class QScrollArea;

// One thumbnail of a GIF folder: the file playing at its own size, outlined
// red while it is the page's choice.
class CGifViewerCtrl : public QWidget {
    Q_OBJECT
public:
    CGifViewerCtrl(int index, QString const& file, QWidget* parent = nullptr);

    int m_nIndex;
    bool m_bSelected = false;
    QLabel* m_pLabel;  // owned
    QMovie* m_pMovie;  // owned

signals:
    void selChanged(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
};

// The thumbnails of one folder's GIF files, five to a row; one of them may
// be chosen.
class CGifEffectsWnd : public QWidget {
    Q_OBJECT
public:
    explicit CGifEffectsWnd(QString const& folder, QWidget* parent = nullptr);
    ~CGifEffectsWnd() override;

    // The folder's *.gif plain files, symbolic links left out, by name
    // ignoring case; a missing folder gives none.
    void LoadGifs(QString const& folder);

    CGifViewerCtrl* m_pSelected = nullptr;
    QList<CGifViewerCtrl*> m_viewers; // owned, in step with m_files
    QStringList m_files;              // absolute paths

signals:
    void selChanged(QString const& file);

private slots:
    void OnSelChanged(int index);
};

// One page of the GIF editor: a folder's thumbnails in a scroll area.
class CGifEffectsTab : public QWidget {
    Q_OBJECT
public:
    explicit CGifEffectsTab(QString const& folder, QWidget* parent = nullptr);

    QScrollArea* m_pScrollArea;
    CGifEffectsWnd* m_pGifsWnd;
};
