#pragma once
#include <QWidget>

class COptionsHost;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

// Language, universe count, start options and the fixture view's repaint
// period. Nothing changes before Apply.
class CGeneralPage : public QWidget {
    Q_OBJECT
public:
    explicit CGeneralPage(COptionsHost& host, QWidget* parent = nullptr);

    void Apply();
    void UpdateLanguage();

    // The fewest universes offered: those the patch uses, at least 4.
    int nMinUniverses = 4;
    QGroupBox* pVersionBox = nullptr;
    QGroupBox* pLanguageBox = nullptr;
    QGroupBox* pUniverseBox = nullptr;
    QGroupBox* pOptionsBox = nullptr;
    QGroupBox* pRefreshBox = nullptr;
    QComboBox* pLanguageList = nullptr;
    QComboBox* pUniverseList = nullptr;
    QCheckBox* pStartLastShow = nullptr;
    QCheckBox* pAutoPlay = nullptr;
    // 40, 80, 120 and 160 ms; the group's ids are the stored values 1 to 4.
    QRadioButton* pRender[4] = {};
    QButtonGroup* pRenderGroup = nullptr;

private:
    COptionsHost& host;
};
