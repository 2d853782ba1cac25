#include "player/ui/soundplayer.h"

#include "core/cp1251.h"
#include "core/dialogs.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QUrl>
#include <system_error>

namespace kv::player {

namespace {
QUrl urlOf(const std::filesystem::path& file) {
    return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(file.native())));
}

bool usableFile(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) > 0 && !ec;
}
} // namespace

SoundPlayer::SoundPlayer(QObject* parent) : QObject(parent) {}

// The media back end is started with the first sound: starting it takes longer than everything else the test
// window needs before it shows, and many tests have no sound at all.
void SoundPlayer::ensurePlayer() {
    if (player_) {
        return;
    }
    player_ = new QMediaPlayer(this);
    audio_ = new QAudioOutput(player_);
    player_->setAudioOutput(audio_);
    // Only errors of the file are the candidate's business; a missing sound device is not reported (the
    // back end then plays into a silent sink).
    connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if ((s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia) && pendingPlay_) {
            pendingPlay_ = false;
            player_->play();
        }
        if (s == QMediaPlayer::InvalidMedia) {
            pendingPlay_ = false;
            invalid_ = true;
            player_->stop();
            if (playRequested_) {
                reportError();
            }
        }
    });
}

SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::open(const std::filesystem::path& file) {
    ensurePlayer();
    player_->stop();
    file_ = file;
    reported_ = false;
    playRequested_ = false;
    pendingPlay_ = false;
    invalid_ = false;
    player_->setSource(usableFile(file) ? urlOf(file) : QUrl());
}

void SoundPlayer::play() {
    if (file_.empty()) {
        return;
    }
    playRequested_ = true;
    if (player_->source().isEmpty()) {
        if (!usableFile(file_)) {
            reportError();
            return;
        }
        player_->setSource(urlOf(file_));
    }
    if (invalid_ || player_->mediaStatus() == QMediaPlayer::InvalidMedia) {
        reportError();
        return;
    }
    if (player_->mediaStatus() == QMediaPlayer::LoadingMedia) {
        // Qt 6.4's GStreamer back end can dead-lock when play is asked for while the file is still being
        // opened: the press is kept until the file is open.
        pendingPlay_ = true;
        return;
    }
    player_->play();
}

void SoundPlayer::stop() {
    playRequested_ = false;
    pendingPlay_ = false;
    if (player_) {
        player_->stop();
    }
}

bool SoundPlayer::isPlaying() const {
    return pendingPlay_ || (player_ && player_->playbackState() == QMediaPlayer::PlayingState);
}

qint64 SoundPlayer::positionMs() const {
    return player_ ? player_->position() : 0;
}

void SoundPlayer::reportError() {
    if (reported_) {
        return;
    }
    reported_ = true;
    core::MSGMY("Звуковой файл не воспроизводится"_w);
}

} // namespace kv::player
