#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;

// Progress of a download: a text above a bar, no title-bar buttons, on top.
class CTextProgressBarWnd : public QDialog {
    Q_OBJECT
public:
    explicit CTextProgressBarWnd(QWidget* parent);

    void Clear();
    // The text into the label and, with a known total, the bar; then lets
    // it repaint.
    void Update();
    void SetStatus(qint64 received, qint64 total, QString const& text);

    qint64 received = 0;
    qint64 total = -1;
    QString statusText;
    QLabel* textLabel;
    QProgressBar* progressBar;
};
