#pragma once
#include <QList>
#include <QWidget>

class COptionsHost;
class QCheckBox;
class QGroupBox;

// The MIDI inputs found at start, opened or closed as checked on Apply.
class CMidiPage : public QWidget {
    Q_OBJECT
public:
    explicit CMidiPage(COptionsHost& host, QWidget* parent = nullptr);

    void Apply();
    void UpdateLanguage();

    QGroupBox* pInputBox = nullptr;
    // Check box i belongs to port i.
    QList<QCheckBox*> inputs;

private:
    COptionsHost& host;
};
