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

// Spin box of the full time editor: tells when it gains the focus, and
// whether the change under way comes from keys typed into it.
class CVXSpinBox : public QSpinBox {
    Q_OBJECT
public:
    using QSpinBox::QSpinBox;

    // Arrow and page keys step the value: that is no typing.
    bool IsTyping() const { return m_bTyping; }
    void stepBy(int steps) override;

signals:
    void focusChanged();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_bTyping = false;
};

// Hours, minutes, seconds and milliseconds with plus and minus buttons that
// step the last focused field with carry; kept within a range; reports ms.
// Steps are bound at once; a typed value only when its entry ends (Return,
// focus out, hidden), since a value half typed may still lie outside.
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
    void OnEditTimeFinished();
    void OnFocusHourChanged();
    void OnFocusMinChanged();
    void OnFocusSecChanged();
    void OnFocusMsChanged();
    void OnTimeUp();
    void OnTimeDown();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // Reports t, or the nearer range end (shown instead) when t lies outside.
    void Report(int t);
    // A field changed to t: a typed t outside the range waits for the entry's end.
    void Changed(int t);
    // time() with the milliseconds on the grid, as reported.
    int GridTime() const;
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
    bool m_bPending = false; // a typed time outside the range is not reported yet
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
