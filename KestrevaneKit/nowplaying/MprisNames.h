#pragma once
// The MPRIS names on a bus: players own names under org.mpris.MediaPlayer2.
#include <QString>
#include <QStringList>

namespace kestrevane::mpris {

inline const QString namePrefix = QStringLiteral("org.mpris.MediaPlayer2.");
inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
inline const QString spotifyName = QStringLiteral("org.mpris.MediaPlayer2.spotify");

// The MPRIS player names among `names`, sorted.
QStringList playerNames(const QStringList& names);
// Spotify's name among the player names (the plain name or one of its instances), or empty.
QString spotifyPlayer(const QStringList& players);
// The first player name that is not Spotify's, or empty.
QString otherPlayer(const QStringList& players);

} // namespace kestrevane::mpris
