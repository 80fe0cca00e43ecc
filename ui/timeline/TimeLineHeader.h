#pragma once
#include <QWidget>

class CTimeLineCtrl;

// The line headers left of the block area: one name strip per line, laid out
// as the block area lays out its lines. The line and media switches come
// with the media lines; until then the requests below are never raised.
class CTimeLineHeader : public QWidget {
    Q_OBJECT
public:
    CTimeLineHeader(CTimeLineCtrl* ctrl, QWidget* parent = nullptr);
    void UpdateRects();

signals:
    void addLine(int index);
    void removeLine(int index);
    void musicSoundChanged();
    void musicWaveChanged();
    void videoSoundChanged();
    void videoWaveChanged();
    void videoVisibleChanged(bool resetGeometry);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    CTimeLineCtrl* ctrl;
};
