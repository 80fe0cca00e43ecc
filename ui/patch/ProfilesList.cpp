/*
 * Fills a library list with profile files, checks them in the background and starts drags that
 * carry a name and a path. AddProfile only stores the entry and starts a zero-interval timer; each
 * timeout lets ReadNext open one unread file, and the timer stops once a pass finds none left. A
 * file that fails loses its drag flag through SetFault, and startDrag tests that flag.
 * ProfilePayload and ReadProfilePayload are the two ends of the drag data and must stream the same
 * fields in the same order.
 */
#include "ProfilesList.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "show/FixtureProfile.h"
#include <QDataStream>
#include <QDrag>
#include <QFileInfo>
#include <QMimeData>
#include <QPixmap>
#include <QTimer>

const char* const profileMimeType = "image/vx-profile";

std::function<Qt::DropAction(QDrag&)> CProfilesList::execDrag;

namespace {
QString FileNamePart(QString const& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}
}

QString ProfileFault(QString const& path)
{
    return CVXTranslate::GetVXWord(QFileInfo(path).isReadable() ? 173 : 172);
}

void RemoveExtension(QString& text)
{
    const QString suffix = QFileInfo(FileNamePart(text)).suffix();
    text.remove(QStringLiteral(".") + suffix);
}

void ReplaceExtension(QString& path, QString const& replacement)
{
    const int nameStart = path.lastIndexOf('/') + 1;
    const int point = path.lastIndexOf('.');
    // A point before the file name belongs to a folder: in a.b/Par the name starts at 4 and the
    // last point is at 1, so the replacement is appended.
    if (point >= nameStart)
        path.replace(point, path.size() - point, replacement);
    else
        path.append(replacement);
}

QByteArray ProfilePayload(QString const& name, QString const& path)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << name << path;
    return data;
}

bool ReadProfilePayload(QByteArray const& data, QString& name, QString& path)
{
    QDataStream stream(data);
    QString readName, readPath;
    stream >> readName >> readPath;
    if (stream.status() != QDataStream::Ok)
        return false;
    name = readName;
    path = readPath;
    return true;
}

CProfilesList::CProfilesList(QWidget* parent) : QListWidget(parent)
{
    setDragEnabled(true);
    setDropIndicatorShown(true);
    setAlternatingRowColors(true);
    setItemDelegate(new CVXListItemDelegate(this));
    if (parent && parent->window())
        setPalette(parent->window()->palette());
    reader = new QTimer(this);
    reader->setInterval(0);
    connect(reader, &QTimer::timeout, this, &CProfilesList::ReadNext);
}

void CProfilesList::AddProfile(QString const& name, QString const& path)
{
    auto* item = new QListWidgetItem(name, this);
    item->setData(Qt::UserRole, name);
    item->setData(Qt::UserRole + 1, path);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    // Starting a running timer only restarts its wait, so many entries can be added in a row; a
    // timer that had stopped resumes for the new entry.
    reader->start();
}

void CProfilesList::ReadNext()
{
    for (int row = 0; row < count(); row++) {
        QListWidgetItem* entry = item(row);
        if (entry->data(readRole).toBool())
            continue;
        // Marked before the file is opened, so that a file that fails is not tried again at the
        // next timeout.
        entry->setData(readRole, true);
        // The quick read: the header and the modes, enough to tell a profile.
        const QString path = entry->data(Qt::UserRole + 1).toString();
        CFixtureProfile probe;
        if (!probe.Open(path, true))
            SetFault(entry, ProfileFault(path));
        // Leaves the timer running, so the next timeout goes on with the next unread entry.
        return;
    }
    reader->stop();
}

void CProfilesList::SetFault(QListWidgetItem* item, QString const& fault)
{
    item->setData(faultRole, fault);
    item->setToolTip(fault);
    item->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
    // Still selectable, so that picking it says why it cannot be patched.
    item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
}

void CProfilesList::startDrag(Qt::DropActions)
{
    QListWidgetItem* item = currentItem();
    // An entry not read yet still has the flag and can be dragged; only SetFault takes it away.
    if (!item || !(item->flags() & Qt::ItemIsDragEnabled))
        return;
    static const QPixmap picture(QStringLiteral(":/Tavrex/Images/Patch/DragProfile.png"));
    auto* mime = new QMimeData;
    mime->setData(profileMimeType,
                  ProfilePayload(item->data(Qt::UserRole).toString(), item->data(Qt::UserRole + 1).toString()));
    QDrag drag(this);
    drag.setMimeData(mime);
    drag.setPixmap(picture);
    drag.setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    if (execDrag)
        execDrag(drag);
    else
        drag.exec(Qt::MoveAction);
}
