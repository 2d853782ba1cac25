#pragma once
// The question's sound player "Play1": a hidden player bound to one file at a time. The test window owns one
// and calls open() when a question with a sound is opened, play() from its "Звук" button and stop() when the
// answer area is reset. WAV and MP3 play through Qt Multimedia (GStreamer on Debian), and MIDI too where the
// GStreamer MIDI decoder and a sound font are installed.
//
// A machine without a sound device plays silently: the position advances as if it were heard, and no
// message is shown. A file that is missing, empty or not a sound gives one message when it is played.

#include <filesystem>
#include <memory>
#include <QObject>

class QMediaPlayer;
class QAudioOutput;

namespace kv::player {

class SoundPlayer : public QObject {
public:
    explicit SoundPlayer(QObject* parent = nullptr);
    ~SoundPlayer() override;

    // Binds the player to a file; nothing plays yet.
    void open(const std::filesystem::path& file);
    // Plays from the current position; from the start again once the sound has played to its end.
    void play();
    // Stops and rewinds.
    void stop();

    // True while playing, and from a press until the file opened meanwhile starts to play.
    bool isPlaying() const;
    qint64 positionMs() const;
    const std::filesystem::path& file() const { return file_; }
    QMediaPlayer* mediaPlayer() const { return player_; } // null until the first file is opened

private:
    void ensurePlayer();
    void reportError();

    QMediaPlayer* player_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    std::filesystem::path file_;
    bool playRequested_ = false; // a file that turns out unplayable is reported only once it is played
    bool pendingPlay_ = false;   // played while the file was still opening
    bool invalid_ = false;       // the back end could not open the file
    bool reported_ = false;      // one message per opened file, not one per press
};

} // namespace kv::player
