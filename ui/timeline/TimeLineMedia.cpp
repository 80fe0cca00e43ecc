// The block area's media: the music and video lines, the music step of
// playback, media lengths, wave forms and the media entries of the block menu.
#include "FilterDlg.h"
#include "MediaFile.h"
#include "MusicPlayer.h"
#include "TimeLineCtrl.h"
#include "TimeLineModel.h"
#include "TimeScaleCtrl.h"
#include "VideoDlg.h"
#include "VideoPlayer.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXFileDialog.h"
#include "base/widgets/VXMessageBox.h"
#include "show/MainHooks.h"
#include "show/Show.h"
#include <QAudioDeviceInfo>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>

std::function<bool()> CTimeLineCtrl::soundOutput;
std::function<Media::Content(QString const&)> CTimeLineCtrl::probe;

namespace {
const int kWaveValuesPerSecond = 25;
const char kAudioPatterns[] = "*.mp3 *.wav *.wma *.cda *.ogg *.aac";
const char kVideoPatterns[] = "*.avi *.m4v *.mov *.mp4 *.mpg *.vob *.wmv *.dvx *.divx *.mkv *.mpeg *.xvid";

// The wait cursor over a decoding that blocks the GUI thread.
struct WaitCursor {
    // The events are processed so that the cursor can appear before the thread blocks; the
    // destructor restores it on every way out of the scope.
    WaitCursor()
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
    }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};
}

QString MediaFilePatterns(bool audio, bool video)
{
    if (audio && video)
        return QString(kAudioPatterns) + " " + kVideoPatterns;
    // With neither kind asked for, the video patterns are returned.
    return audio ? kAudioPatterns : kVideoPatterns;
}

void CTimeLineCtrl::SetMusicPlayer(CMusicPlayer* player)
{
    // The old player lives on until the event loop deletes it, so a call still running inside it
    // can finish.
    if (musicPlayer)
        musicPlayer->deleteLater();
    musicPlayer = player;
    // The control becomes the parent and thereby the owner. The player must not be null, as it is
    // used without a check.
    player->setParent(this);
    connect(player, &CMusicPlayer::stateChanged, this, &CTimeLineCtrl::RestartMusic);
    if (pShow)
        player->SetVolume(pShow->volume);
    musicLoaded = false;
}

// ---------------------------------------------------------------- music step

void CTimeLineCtrl::StopMusic()
{
    // The flag lets repeated stops reach the player only once, and OnMusicPlayTime sets it again
    // when it next positions the music.
    if (musicLoaded)
        musicPlayer->Stop();
    musicLoaded = false;
}

// A block that goes stops being the current media block.
void CTimeLineCtrl::ForgetMediaBlock(CTimeBlock* block)
{
    // Playback keeps bare pointers to the current blocks. They have to be cleared before a block
    // is deleted, or the next tick would read freed memory.
    if (block && block == curMusicBlock) {
        StopMusic();
        curMusicBlock = nullptr;
    }
    if (block && block == curVideoBlock) {
        StopVideo();
        curVideoBlock = nullptr;
    }
}

// Music starts in two steps. The first call with t inside a new block hands its file to the player
// and sets resync; a later call inside the same block, once the player can seek, sets the position
// and plays. With a block from 1000 to 5000, a tick at 1000 loads the file, and one at 1200 starts
// it at the position belonging to 1200, so loading time does not put the music behind.
void CTimeLineCtrl::OnMusicPlayTime(int t, bool scrub)
{
    CMediaTimeLine* line = state.musicLine;
    if (!line || !line->sound)
        return;
    if (curMusicBlock && TimeLineModel::IsInside(curMusicBlock, t)) {
        // Music that runs in step is left alone. Without this exit the player would be
        // repositioned on every tick.
        if (!scrub && !curMusicBlock->resync)
            return;
        // Still loading: the next tick tries again.
        if (!musicPlayer->IsSeekable())
            return;
        musicLoaded = true;
        curMusicBlock->resync = false;
        curMusicBlock->playing = true;
        const int position = TimeLineModel::MediaPosition(curMusicBlock, t);
        // A negative position means there is no place to jump to; the player then goes on from
        // where it is.
        if (position >= 0)
            musicPlayer->SetPosition(position);
        // A scrub only moves the position and never starts the music. Running music plays on from
        // the new place, and paused music is told to pause again.
        if (!scrub)
            musicPlayer->Play();
        else if (mediaPaused)
            musicPlayer->Pause();
        return;
    }
    // The time has left this block, so a start still pending for it is dropped.
    if (curMusicBlock)
        curMusicBlock->resync = false;
    // The music line holds only media blocks, which makes the cast valid. In a gap between blocks
    // the result is null and the music stops.
    curMusicBlock = static_cast<CMediaTimeBlock*>(TimeLineModel::FirstInside(line, t));
    if (!curMusicBlock) {
        StopMusic();
        return;
    }
    if (!FindMedia(curMusicBlock)) {
        // The block stays current with resync off, so ordinary ticks inside it return early
        // instead of looking for the file each time.
        curMusicBlock->resync = false;
        StopMusic();
        return;
    }
    if (!musicPlayer->SetMedia(curMusicBlock->file)) {
        // No longer a plain file since it was checked: told as such files are.
        curMusicBlock->resync = false;
        StopMusic();
        CheckMedia();
        return;
    }
    // Leaves the seek and the start to the next call, when the player may be ready.
    curMusicBlock->resync = true;
}

void CTimeLineCtrl::RestartMusic(QMediaPlayer::State playerState)
{
    // The end of the file stops the player while the time may still be inside the block. For a
    // looping block resync makes the next tick position it and play again.
    if (playerState == QMediaPlayer::StoppedState && curMusicBlock && curMusicBlock->loop)
        curMusicBlock->resync = true;
}

void CTimeLineCtrl::SetVolume(int volume)
{
    // The music player has to be set by now, while the video window may be absent.
    musicPlayer->SetVolume(volume);
    if (videoDlg)
        videoDlg->player->setVolume(volume);
}

void CTimeLineCtrl::SetMusicSound(bool on)
{
    if (!state.musicLine)
        return;
    state.musicLine->sound = on;
    if (!on && musicLoaded) {
        StopMusic();
        if (curMusicBlock)
            curMusicBlock->resync = curMusicBlock->playing = false;
        // With no current block, the first tick after the sound is switched on again picks the
        // block under the play time and loads it anew.
        curMusicBlock = nullptr;
    }
    pMainWnd->showModified = true;
}

// ---------------------------------------------------------------- media lines

bool CTimeLineCtrl::AddMusicLine(QString const& file, bool fit)
{
    return AddMediaLine(file, fit, musicLine);
}

bool CTimeLineCtrl::AddVideoLine(QString const& file, bool fit)
{
    return AddMediaLine(file, fit, videoLine);
}

bool CTimeLineCtrl::AddMediaLine(QString const& file, bool fit, eLineType type)
{
    // A reference to the pointer in the state, so that a line created below is stored there at
    // once.
    CMediaTimeLine*& line = type == musicLine ? state.musicLine : state.videoLine;
    // There is no room once the show has its greatest length and some block either has an open end
    // (stop of 0 or less) or reaches that length. This is the only case that returns false; a file
    // that cannot be found is still added.
    if (line && state.length >= TimeLineModel::kMaxLength)
        for (CTimeBlock* block : line->blocks)
            if (block->stop <= 0 || block->stop >= TimeLineModel::kMaxLength)
                return false;
    if (!line) {
        line = new CMediaTimeLine(CVXTranslate::GetVXWord(type == musicLine ? 347 : 348), type);
        state.lines.insert(0, line);
    }
    // The new block begins at the latest end on the line: after blocks ending at 3000 and 8000 it
    // starts at 8000. Blocks with an open end do not count.
    int start = 0;
    for (CTimeBlock* block : line->blocks)
        if (block->stop > 0)
            start = std::max(start, block->stop);
    auto* block = new CMediaTimeBlock(file);
    block->start = start;
    line->blocks.append(block);
    // The block must already be in the list, since it is handed on by its index.
    UpdateMediaLine(line, line->blocks.size() - 1, fit);
    // Counts as a scrub to the current time, so the video window can show a frame of the new block
    // at once.
    if (type == videoLine)
        OnVideoPlayTime(ruler->GetCurTime(), true);
    CheckMedia();
    pMainWnd->showModified = true;
    return true;
}

bool CTimeLineCtrl::FindMedia(CMediaTimeBlock* block)
{
    // IsValidMedia may put another path into the block, so the old one is kept for the comparison.
    const QString recorded = block->file;
    if (!block->IsValidMedia())
        return false;
    if (block->file != recorded)
        UpdateBackground();
    return true;
}

Media::Content CTimeLineCtrl::ProbeMedia(QString const& path)
{
    const QFileInfo info(path);
    // The absolute path makes relative and absolute spellings of one file share an entry.
    const QString key = info.absoluteFilePath();
    const auto known = probed.constFind(key);
    if (known != probed.constEnd() && known->size == info.size() && known->modified == info.lastModified())
        return known->content;
    const Media::Content content = probe ? probe(path) : Media::Probe(path);
    // Replaces an outdated entry for the same path, so a file has at most one.
    probed.insert(key, {info.size(), info.lastModified(), content});
    return content;
}

void CTimeLineCtrl::CheckMedia()
{
    // Each file is judged by its path: two files of one name in different folders may fall in
    // different lists. A list names a file once.
    QStringList missing, unreadable, noPicture;
    auto tell = [](QStringList& names, QString const& name) {
        if (!names.contains(name))
            names << name;
    };
    bool media = false;
    for (CMediaTimeLine* line : {state.musicLine, state.videoLine}) {
        if (!line)
            continue;
        for (CTimeBlock* block : line->blocks) {
            media = true;
            auto* mediaBlock = static_cast<CMediaTimeBlock*>(block);
            if (!FindMedia(mediaBlock)) {
                // A file that cannot be found is listed as missing only; probing it would add a
                // second complaint.
                tell(missing, QFileInfo(mediaBlock->file).fileName());
                continue;
            }
            const Media::Content content = ProbeMedia(mediaBlock->file);
            // Sound without a picture is worth telling only on the video line; on the music line
            // it is what is expected.
            if (content == Media::Unreadable)
                tell(unreadable, QFileInfo(mediaBlock->file).fileName());
            else if (content == Media::SoundOnly && line == state.videoLine)
                tell(noPicture, QFileInfo(mediaBlock->file).fileName());
        }
    }
    QStringList text;
    // Each of these words takes the joined file names as its argument; the sound output word below
    // takes none.
    const std::pair<QStringList const*, int> lists[] = {{&missing, 484}, {&unreadable, 485}, {&noPicture, 486}};
    for (auto [names, word] : lists)
        if (!names->isEmpty())
            text << CVXTranslate::GetVXWord(word).arg(names->join(", "));
    // Asked only with media: the query may wake the sound server.
    if (media && !(soundOutput ? soundOutput() : !QAudioDeviceInfo::defaultOutputDevice().isNull()))
        text << CVXTranslate::GetVXWord(487);
    pMainWnd->ShowMediaStatus(text.join(" "));
}

void CTimeLineCtrl::SetMediaBlockLen(CMediaTimeLine* line, CMediaTimeBlock* block, bool fit)
{
    // A length below 1 means not measured yet. A known length is kept, which spares opening the
    // file again.
    if (block->mediaLen < 1 && FindMedia(block))
        block->mediaLen = TimeLineModel::MediaLength(decoder.GetFileLength(block->file));
    UpdateLineBlocks(line, false);
    UpdateLines();
    // With fit the show takes the media's length. Otherwise it only grows: a block at 8000 with
    // 5000 of media in a show of 10000 asks for 13000, capped at kMaxLength. The sum is made in 64
    // bits because two large int values could overflow.
    if (fit)
        emit timeLineLenChanged(block->mediaLen);
    else if (qint64(block->start) + block->mediaLen > state.length)
        emit timeLineLenChanged(int(std::min<qint64>(qint64(block->start) + block->mediaLen, TimeLineModel::kMaxLength)));
}

void CTimeLineCtrl::UpdateMediaLine(CMediaTimeLine* line, int index, bool fit)
{
    if (!line)
        return;
    if (line->wave) {
        // A negative index stands for all blocks of the line, but only their wave forms are
        // brought up to date; lengths stay as they are. With the wave display off it does nothing.
        if (index < 0) {
            for (CTimeBlock* block : line->blocks)
                UpdateWaveForm(static_cast<CMediaTimeBlock*>(block), line->type);
            UpdateBackground();
            return;
        }
    }
    if (index < 0 || index >= line->blocks.size())
        return;
    auto* block = static_cast<CMediaTimeBlock*>(line->blocks[index]);
    // Comes before the length because computing a wave form also yields mediaLen, and
    // SetMediaBlockLen then need not measure the file.
    if (line->wave)
        UpdateWaveForm(block, line->type);
    SetMediaBlockLen(line, block, fit);
}

void CTimeLineCtrl::UpdateMusicLine(int index, bool fit)
{
    UpdateMediaLine(state.musicLine, index, fit);
}

void CTimeLineCtrl::UpdateVideoLine(int index, bool fit)
{
    UpdateMediaLine(state.videoLine, index, fit);
}

// ---------------------------------------------------------------- wave forms

void CTimeLineCtrl::UpdateWaveForm(CMediaTimeBlock* block, eLineType type)
{
    // A block that already shows a wave is skipped, as decoding is slow. OnMediaStereo therefore
    // empties the arrays before it calls this.
    if (!block || !block->shownL.isEmpty() || !FindMedia(block))
        return;
    // Should the decoding fail, the length counts as unknown and SetMediaBlockLen measures it by
    // its own way.
    block->mediaLen = -1;
    int length = TimeLineModel::kMaxLength;
    if (!decoder.ComputeWaveForm(block->file, kWaveValuesPerSecond, length, block->stereo))
        return;
    // The decoder's answer replaces the wish, so the flag matches the channels that were really
    // computed.
    block->stereo = decoder.stereo;
    block->waveL = decoder.leftWave;
    block->waveScaleL = decoder.leftMax;
    block->waveR = block->stereo ? decoder.rightWave : QVector<qint64>();
    block->waveScaleR = block->stereo ? decoder.rightMax : 0;
    // Fills the shown arrays from the raw ones; until then the block has nothing to draw.
    UpdateFilter(block, type);
    // The block keeps its own share of the data, so clearing the decoder's vectors does not touch
    // it.
    decoder.leftWave.clear();
    decoder.rightWave.clear();
    block->mediaLen = length;
}

void CTimeLineCtrl::UpdateFilter(CMediaTimeBlock* block, eLineType)
{
    if (!block || block->waveL.isEmpty())
        return;
    // Without a filter the shown wave is simply the raw one. The raw arrays are never changed
    // here, so other filter values can be applied without decoding again.
    if (!block->filter) {
        block->shownL = block->waveL;
        block->shownR = block->waveR;
        return;
    }
    decoder.ComputeFilter(block->waveL.constData(), block->waveL.size(), block->fc, block->fz);
    // The decoder has a single result buffer for both channels, so the left result must be taken
    // before the right one is computed.
    block->shownL = decoder.filteredWave;
    block->filterScaleL = decoder.filteredMax;
    // Emptied first so that a mono block keeps nothing from an earlier stereo result.
    block->shownR.clear();
    block->filterScaleR = 0;
    if (block->stereo && !block->waveR.isEmpty()) {
        decoder.ComputeFilter(block->waveR.constData(), block->waveR.size(), block->fc, block->fz);
        block->shownR = decoder.filteredWave;
        block->filterScaleR = decoder.filteredMax;
    }
    decoder.filteredWave.clear();
}

void CTimeLineCtrl::SetMusicWave(bool on)
{
    SetLineWave(state.musicLine, on);
}

void CTimeLineCtrl::SetVideoWave(bool on)
{
    SetLineWave(state.videoLine, on);
}

void CTimeLineCtrl::SetLineWave(CMediaTimeLine* line, bool on)
{
    if (!line)
        return;
    line->wave = on;
    // Switching off keeps the computed waves, so switching on again decodes only blocks that have
    // none.
    if (on)
        for (CTimeBlock* block : line->blocks)
            UpdateWaveForm(static_cast<CMediaTimeBlock*>(block), line->type);
    UpdateBackground();
    pMainWnd->showModified = true;
}

// ---------------------------------------------------------------- media entries of the block menu

void CTimeLineCtrl::OnMediaDefaultSize()
{
    auto* block = dynamic_cast<CMediaTimeBlock*>(curBlock);
    if (!block || block->mediaLen <= 0)
        return;
    // The block takes its media's length as far as there is room: media of 9000 with at most 6000
    // allowed gives 6000. An unknown length was turned away above.
    block->len = std::min(GetBlockLenMax(), block->mediaLen);
    UpdateLineBlocks(curLine, true);
    pMainWnd->showModified = true;
}

void CTimeLineCtrl::OnMediaLoop()
{
    auto* block = dynamic_cast<CMediaTimeBlock*>(curBlock);
    if (!block)
        return;
    block->loop = !block->loop;
    UpdateBackground();
    pMainWnd->showModified = true;
}

void CTimeLineCtrl::OnMediaStereo()
{
    auto* block = dynamic_cast<CMediaTimeBlock*>(curBlock);
    if (!block || !curLine)
        return;
    // Only a request at this point: UpdateWaveForm may set the flag back if the decoder reports
    // otherwise.
    block->stereo = !block->stereo;
    {
        WaitCursor wait;
        block->waveL.clear();
        block->waveR.clear();
        // UpdateWaveForm returns at once while shownL holds values, so this must be emptied for
        // the file to be decoded again.
        block->shownL.clear();
        block->shownR.clear();
        block->waveScaleL = block->waveScaleR = block->filterScaleL = block->filterScaleR = 0;
        UpdateWaveForm(block, curLine->type);
        UpdateBackground();
    }
    pMainWnd->showModified = true;
}

void CTimeLineCtrl::OnMediaFilter()
{
    auto* block = dynamic_cast<CMediaTimeBlock*>(curBlock);
    if (!block || !curLine)
        return;
    LockOnTopWnds();
    CFilterDlg dlg(block->fc, block->fz, block->filter, this);
    const bool ok = dlg.Run() == QDialog::Accepted;
    // Comes before the result is looked at, so the windows are restored after a cancel too.
    RestoreOnTopWnds();
    if (!ok)
        return;
    block->filter = dlg.GetFilter();
    block->fc = dlg.GetFc();
    block->fz = dlg.GetF0();
    auto* line = dynamic_cast<CMediaTimeLine*>(curLine);
    if (line && line->wave) {
        WaitCursor wait;
        UpdateFilter(block, line->type);
        UpdateBackground();
    }
    pMainWnd->showModified = true;
}

void CTimeLineCtrl::OnUpdateMedia()
{
    auto* block = dynamic_cast<CMediaTimeBlock*>(curBlock);
    if (!block || !curLine || curLine->type == sceneLine)
        return;
    const bool music = curLine->type == musicLine;
    const QFileInfo info(block->file);
    const QString filter = (music ? tr("Music files (") : tr("Video files (")) + MediaFilePatterns(music, !music) + tr(")");
    const QString file =
        VXGetOpenFileName(this, info.completeBaseName() + "." + info.suffix(), QStringLiteral("Media"), filter);
    if (file.isEmpty())
        return;
    block->file = file;
    block->UpdateTitle();
    // The position in the line, as the update methods take an index. Passing false for fit lets
    // the show grow for the new file but not shrink to it.
    const int index = curLine->blocks.indexOf(block);
    if (music)
        UpdateMusicLine(index, false);
    else
        UpdateVideoLine(index, false);
    CheckMedia();
    pMainWnd->showModified = true;
}

// ---------------------------------------------------------------- video

void CTimeLineCtrl::StopVideo()
{
    // videoOpen is set only while a window exists, and CloseVideo stops the video before it drops
    // the window, so videoDlg needs no check here.
    if (videoOpen)
        videoDlg->player->stop();
    videoOpen = false;
}

void CTimeLineCtrl::OnVideoPlayTime(int t, bool scrub, qint64 at)
{
    CMediaTimeLine* line = state.videoLine;
    if (!line || !line->visible || !videoDlg)
        return;
    // The picture follows the play time from the moment it was t: opening and positioning the
    // file take time the time line counts.
    if (at < 0)
        at = CVideoPlayer::ClockNow();
    CVideoPlayer* player = videoDlg->player;
    if (curVideoBlock && TimeLineModel::IsInside(curVideoBlock, t)) {
        // A block whose file did not open has playing off and is not tried again while the time
        // stays inside it. One that runs in step is moved only by a scrub or a requested resync.
        if (!curVideoBlock->playing || (!scrub && !curVideoBlock->resync))
            return;
        const int position = TimeLineModel::MediaPosition(curVideoBlock, t);
        // Handing over the clock reading lets the player count the time that passed since t was
        // read.
        if (position >= 0)
            player->seek(position, at);
        curVideoBlock->resync = false;
        return;
    }
    // Unlike the music, a newly entered block is opened, positioned and started within this one
    // call.
    curVideoBlock = static_cast<CMediaTimeBlock*>(TimeLineModel::FirstInside(line, t));
    if (!curVideoBlock) {
        StopVideo();
        return;
    }
    // Stays false until the file has really opened; the check at the end relies on it.
    curVideoBlock->playing = false;
    if (FindMedia(curVideoBlock) && player->open(curVideoBlock->file, true)) {
        // A looping block past an unknown media length is not positioned. A jump while
        // the time line runs plays on from the new place, as the music does.
        const int position = TimeLineModel::MediaPosition(curVideoBlock, t);
        // Scrubbing while stopped or paused shows a still picture; scrubbing while the time line
        // runs does not hold it.
        const bool hold = scrub && (mediaPaused || !state.playing);
        if (hold)
            player->pause();
        if (position >= 0)
            player->seek(position, at);
        if (!hold)
            player->play(at);
        curVideoBlock->playing = true;
        videoOpen = true;
    }
    // The new file failed while an earlier one was still open, which would otherwise go on showing
    // its picture in this block.
    if (!curVideoBlock->playing && videoOpen) {
        player->stop();
        videoOpen = false;
    }
}

void CTimeLineCtrl::RestartVideo()
{
    // The file ended, but the time may still be inside the block. The next tick then seeks to the
    // place where the loop continues.
    if (curVideoBlock && curVideoBlock->loop)
        curVideoBlock->resync = true;
}

void CTimeLineCtrl::SetVideoSound(bool on)
{
    if (!state.videoLine)
        return;
    // The setting belongs to the line and is kept even when no window exists yet.
    state.videoLine->sound = on;
    if (videoDlg)
        videoDlg->SetSound(on);
    pMainWnd->showModified = true;
}

void CTimeLineCtrl::SetVideoVisible(bool show, bool resetGeometry)
{
    CMediaTimeLine* line = state.videoLine;
    if (!line)
        return;
    if (show) {
        if (resetGeometry) {
            line->maximized = false;
            line->rcVideo = QRect();
        }
        // Must be set before OnVideoPlayTime is called below, which does nothing for a line that
        // is not visible.
        line->visible = true;
        CreateVideoDlg();
        // Stopped, the window shows the frame under the cursor.
        if (isEnabled())
            OnVideoPlayTime(ruler->GetCurTime(), true);
    } else if (videoDlg) {
        // The visible flag is not touched here: the window's closed signal leads to OnVideoClosed,
        // which clears it. Without a window it is cleared directly.
        videoDlg->Close();
    } else {
        line->visible = false;
    }
    pMainWnd->showModified = true;
}

void CTimeLineCtrl::CreateVideoDlg()
{
    if (!state.videoLine)
        return;
    // The window is made once and then reused, so its signals are connected a single time; later
    // calls only show it again.
    if (!videoDlg) {
        videoDlg = new CVideoDlg(state.videoLine);
        videoDlg->mainWindow = window();
        videoDlg->setPalette(window()->palette());
        connect(videoDlg, &CVideoDlg::closed, this, &CTimeLineCtrl::OnVideoClosed);
        connect(videoDlg, &CVideoDlg::soundChanged, this, &CTimeLineCtrl::OnSoundChanged);
        connect(videoDlg->player, &CVideoPlayer::finished, this, &CTimeLineCtrl::RestartVideo);
        pOnTopWnds = this;
    }
    videoDlg->Show();
}

// The window goes with the line it was made for.
void CTimeLineCtrl::CloseVideo()
{
    if (!videoDlg)
        return;
    // Needs the window's player, so it has to come before the pointer is cleared.
    StopVideo();
    CVideoDlg* dlg = videoDlg;
    videoDlg = nullptr;
    // Keeps signals sent during the deletion from reaching OnVideoClosed, which would mark the
    // line as hidden.
    dlg->disconnect(this);
    delete dlg;
    // Another object may have registered itself meanwhile, and its entry must stay.
    if (pOnTopWnds == this)
        pOnTopWnds = nullptr;
}

void CTimeLineCtrl::OnVideoClosed()
{
    if (state.videoLine)
        state.videoLine->visible = false;
    StopVideo();
    if (curVideoBlock)
        curVideoBlock->resync = curVideoBlock->playing = false;
    // Forgetting the block makes the next showing pick and open the file afresh instead of
    // treating it as still running.
    curVideoBlock = nullptr;
    emit headerChanged();
}

void CTimeLineCtrl::OnSoundChanged()
{
    emit headerChanged();
}

void CTimeLineCtrl::LockVideoDlg()
{
    if (state.videoLine && state.videoLine->visible && videoDlg)
        videoDlg->Lock();
}

void CTimeLineCtrl::RestoreVideoDlg()
{
    if (state.videoLine && state.videoLine->visible && videoDlg)
        videoDlg->Restore();
}

void CTimeLineCtrl::SaveVideoPos()
{
    // A hidden window leaves the place already stored in the line as it is.
    if (videoDlg && videoDlg->isVisible())
        videoDlg->SavePos();
}
