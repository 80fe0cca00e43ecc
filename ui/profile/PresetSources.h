#pragma once
#include <QColor>
#include <QIcon>
#include <QList>
#include <QListWidget>
#include <QPixmap>
#include <QRect>
#include <QStringList>
#include <QWidget>

class CColorPicker;
class QComboBox;
class QTabWidget;

// Item data of a preset source list.
enum PresetItemRole {
    presetRolePicture = Qt::UserRole, // QPixmap at full size
    presetRoleType,                   // preset kind, 41 patterns, 42 pan, 43 tilt
    presetRoleName,
    presetRolePath,   // relative to the working folder
    presetRoleParam,  // the new preset's effect type
    presetRoleColor1, // ARGB as a signed integer, to presetRoleColor1 + 3
};

// Icon list of ready-made presets that the channel editor drags or adds from.
class CPresetsList : public QListWidget {
    Q_OBJECT
public:
    CPresetsList(int iconSize, QWidget* parent);
    void AddPreset(int type, QString const& name, QString const& path, int param);
    void AddPreset(int type, QIcon& icon, QPixmap const& picture, QString const& name, QString const& path);
    bool GetCurrentParams(QPixmap& picture, int& type, QString& name, QString& path, int& param, int& colour1,
                          int& colour2, int& colour3, int& colour4) const;

protected:
    QListWidgetItem* NewItem(QPixmap const& picture, int type, QString const& name, QString const& path, int param);
    void startDrag(Qt::DropActions actions) override;
};

// The "Half color" swatch: one item of 2 to 4 colours.
class CMultiColorList : public CPresetsList {
    Q_OBJECT
public:
    explicit CMultiColorList(QWidget* parent);
    void SetNbColors(int count);
    void SetCurrentColor(QColor const& colour);
    void DrawPixmap(QPixmap& picture);

    int m_nbColors = 2;
    QColor m_colors[4] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 0)};

public slots:
    void OnColorChanged(int index, QColor const& colour);

signals:
    void currentColorChanged(QColor const& colour);

protected:
    void startDrag(Qt::DropActions actions) override;

private:
    void Repaint();
};

// The "Half color auto" item, whose colours come from the neighbouring presets.
class CHalfColorAutoList : public CPresetsList {
    Q_OBJECT
public:
    explicit CHalfColorAutoList(QWidget* parent);
};

// The four squares of the swatch; the current one takes picked colours.
class CMultiColorSelect : public QWidget {
    Q_OBJECT
public:
    explicit CMultiColorSelect(QWidget* parent);
    void SetSelectedColor(QColor const& colour);
    void UpdateRects();

    int m_current = 0;
    int m_nbColors = 2;
    QRect m_rects[4];
    QColor m_colors[4] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 0)};

public slots:
    void OnCurrentColorChanged(QColor const& colour);

signals:
    void colorChanged(int index, QColor const& colour);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
};

class CMultiColorCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CMultiColorCtrl(QWidget* parent);
    CMultiColorList* m_pList;
    QComboBox* m_pCountCombo;
    CMultiColorSelect* m_pSelect;

public slots:
    void OnNbColorsChanged(int index);

protected:
    void paintEvent(QPaintEvent*) override;
};

class CHalfColorAutoCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CHalfColorAutoCtrl(QWidget* parent);
    CHalfColorAutoList* m_pList;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A titled source list with zoom buttons, filled from a picture folder.
class CPresetsListWnd : public QWidget {
    Q_OBJECT
public:
    CPresetsListWnd(QString const& title, bool largeZoom, QWidget* parent);
    void LoadPresets(int type, QString const& folder, QStringList& names, QStringList& paths, QList<QIcon>& icons,
                     QList<QPixmap>& pictures);

    int m_iconSize = 48;
    bool m_bLargeZoom;
    CPresetsList* m_pList;

public slots:
    void OnZoomIn();
    void OnZoomOut();
};

// One source tab of the channel editor.
class CPresetTab : public QWidget {
    Q_OBJECT
public:
    explicit CPresetTab(QWidget* parent);
    CPresetsList* m_pCurrentList = nullptr;

signals:
    void selChanged(bool itemCurrent);
};

class CColorTab : public CPresetTab {
    Q_OBJECT
public:
    explicit CColorTab(QWidget* parent);
    CColorPicker* m_pColorPicker;
    CMultiColorCtrl* m_pMultiColorCtrl;
    CHalfColorAutoCtrl* m_pHalfColorAutoCtrl;

public slots:
    void OnHalfColorSelChanged(QListWidgetItem* item);
    void OnHalfColorAutoSelChanged(QListWidgetItem* item);
    void OnColorChanged(unsigned char red, unsigned char green, unsigned char blue);
};

// A picture folder read once per program run: names, paths, icons, pictures.
struct CPresetCache {
    QStringList names;
    QStringList paths;
    QList<QIcon> icons;
    QList<QPixmap> pictures;
};

class CGoboTab : public CPresetTab {
    Q_OBJECT
public:
    explicit CGoboTab(QWidget* parent);
    QTabWidget* m_pTabs;
    CPresetsListWnd* m_pLists[5];
    static CPresetCache caches[5];

public slots:
    void OnTabChanged(int index);
    void OnSelChanged(QListWidgetItem* item);
};

class CPatternTab : public CPresetTab {
    Q_OBJECT
public:
    explicit CPatternTab(QWidget* parent);
    CPresetsListWnd* m_pListWnd;
    static CPresetCache cache;

public slots:
    void OnSelChanged(QListWidgetItem* item);
};

// The built-in system presets: Beam, Rotation, Prism, Colors and Other.
class COtherTab : public CPresetTab {
    Q_OBJECT
public:
    explicit COtherTab(QWidget* parent);
    QTabWidget* m_pTabs;
    CPresetsListWnd* m_pLists[5];

    enum Page { Beam, Rotation, Prism, Colors, Other };

public slots:
    void OnTabChanged(int index);
    void OnSelChanged(QListWidgetItem* item);
};
