#pragma once
#include <QSpinBox>
#include <QTime>
#include <QWidget>

class QPushButton;

// Minutes, seconds and milliseconds in three wrapping spin boxes. Reports on
// the 40 ms grid of the steps while the milliseconds field shows what was typed.
class CVXTimeEdit : public QWidget {
    Q_OBJECT
public:
    // limitMinutes: minutes 0..43 (every user), else 0..59.
    CVXTimeEdit(QWidget* parent, bool limitMinutes);

    QTime time() const;
    // Hours are ignored; each field that changes reports.
    void setTime(QTime const& time);

signals:
    void timeChanged(QTime const& time);

public slots:
    void OnEditTimeChanged(int);
    void OnEditMsChanged(int ms);
    void OnEditMsFinished();

private:
    QSpinBox* m_pMin;
    QSpinBox* m_pSec;
    QSpinBox* m_pMs;
};

// Spin box of the full time editor: tells when it gains the focus.
class CVXSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

signals:
    void focusChanged();

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// Hours, minutes, seconds and milliseconds with plus and minus buttons that
// step the last focused field with carry; kept within a range; reports ms.
class CVXFullTimeEdit : public QWidget {
    Q_OBJECT
public:
    explicit CVXFullTimeEdit(QWidget* parent);

    int time() const;
    // Shows the time as given (not checked against the range); emits nothing.
    void setTime(int ms);
    // Checked from the next edit on.
    void setRange(int min, int max);

signals:
    void timeChanged(int ms);

public slots:
    void OnEditTimeChanged(int);
    void OnEditMsChanged(int ms);
    void OnEditMsFinished();
    void OnFocusHourChanged();
    void OnFocusMinChanged();
    void OnFocusSecChanged();
    void OnFocusMsChanged();
    void OnTimeUp();
    void OnTimeDown();

private:
    // Reports t, or the nearer range end (shown instead) when t lies outside.
    void Report(int t);
    // Steps from the focused field towards the larger ones while a field wraps.
    void Step(bool up);
    void ShowTime(int ms);

    CVXSpinBox* m_pFields[4]; // hours, minutes, seconds, milliseconds
    QPushButton* m_pPlus;
    QPushButton* m_pMinus;
    int m_nMin = 0;
    int m_nMax = 86400000;
    int m_nFocused = -1; // 0 hours, 1 minutes, 2 seconds, -1 milliseconds or none
    bool m_bUpdating = false;
};

// Read-only minutes:seconds:hundredths.
class CTimeWidget : public QWidget {
    Q_OBJECT
public:
    CTimeWidget(int ms, QWidget* parent);

    void UpdateTime(int ms);
    void SetColor(QColor const& color);
    QString Text() const { return m_strText; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color{80, 80, 80};
    QString m_strText;
};
