#pragma once
#include <QListWidget>
#include <functional>

class QDrag;
class QTimer;

// Removes from the text every "." + suffix, the suffix being the one of the
// file name part (every point when it has none): Par.kvp.kvp gives Par.
void RemoveExtension(QString& text);
// Replaces the file name's last suffix, with its point, by the replacement;
// a file name without suffix gets the replacement appended. Folders keep
// their points.
void ReplaceExtension(QString& path, QString const& replacement);

// The "image/vx-profile" drag payload: display name and file path.
extern const char* const profileMimeType;
QByteArray ProfilePayload(QString const& name, QString const& path);
// False (name and path untouched) for a payload cut short or damaged.
bool ReadProfilePayload(QByteArray const& data, QString& name, QString& path);

// Why a profile file could not be opened, in the profile editor's words:
// "Cannot open the file" when it may not be read, else "Bad file format".
QString ProfileFault(QString const& path);

// The profile library's file list: one entry per file, display name in
// Qt::UserRole, the path in Qt::UserRole + 1 and, for a file that is no
// readable profile, why in faultRole. Good entries are dragged onto the
// universe grids; damaged ones are greyed and stay put.
class CProfilesList : public QListWidget {
    Q_OBJECT
public:
    static constexpr int faultRole = Qt::UserRole + 2;
    // Set once the entry's file has been read.
    static constexpr int readRole = Qt::UserRole + 3;

    explicit CProfilesList(QWidget* parent);

    // Listed at once; the file is read after the list shows, one file per
    // turn of the event loop, so that a folder of large or hostile files
    // never holds the dialog, and a damaged one is greyed then.
    void AddProfile(QString const& name, QString const& path);
    // Marks the entry damaged, with the reason shown as its tool tip.
    void SetFault(QListWidgetItem* item, QString const& fault);

    // Runs a drag; tests answer here. Empty: QDrag::exec.
    static std::function<Qt::DropAction(QDrag&)> execDrag;

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    // Reads the first entry not read yet.
    void ReadNext();
    QTimer* reader;
};
