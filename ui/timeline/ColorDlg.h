#pragma once
#include <QDialog>
#include <functional>

class QListWidget;
class QListWidgetItem;

// Picks one of the seven block colours. The chosen index follows clicks
// only, so moving through the list with the keys keeps the first choice.
class CColorDlg : public QDialog {
    Q_OBJECT
public:
    CColorDlg(int color, QWidget* parent = nullptr);

    // Runs the dialog; tests answer it without a user. Empty: exec().
    static std::function<int(CColorDlg&)> execDialog;
    int Run();

    int color;
    QListWidget* list;

public slots:
    void OnSelClrChanged(QListWidgetItem* item);

private:
    void AddClrItem(QString const& iconPath, int index, bool selected);
};
