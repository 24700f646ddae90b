#pragma once
// A stand-in MPRIS player on the session bus. It owns org.mpris.MediaPlayer2.<name>, answers
// the player's properties and methods, signals every change, and is driven by lines on standard
// input ("title …", "artist …", "album …", "length <µs>", "position <µs>", "art <url>", "play",
// "pause", "volume <0…1>", "deny", "advance", "quit"). After "advance" the position moves on
// with the clock while playing, as a real player's does; before it, it stays where it was set. It reports each method call and volume change it
// receives as a line on standard output ("PlayPause Playing", "Next", "Volume 0.5").
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QStringList>
#include <QVariantMap>

class FakePlayer : public QDBusVirtualObject {
public:
    FakePlayer(QDBusConnection bus, QString name);
    bool registerOnBus();
    void command(const QString& line);

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    QVariantMap playerProperties() const;
    QVariantMap metadata() const;
    void changed(const QVariantMap& properties);
    void report(const QString& line);
    qlonglong position() const;
    void setPosition(qlonglong microseconds);
    void setStatus(const QString& status);

    QDBusConnection bus_;
    QString name_;
    QString status_ = QStringLiteral("Paused");
    QString title_;
    QString artist_;
    QString album_;
    QString artUrl_;
    qlonglong length_ = 0;
    qlonglong position_ = 0;
    double volume_ = 0.5;
    int track_ = 1;
    bool deny_ = false;
    bool holdName_ = false; // its name is answered as a call that got no reply in time
    bool advance_ = false;
    QElapsedTimer playing_;  // since the position was last set or playback started
};
