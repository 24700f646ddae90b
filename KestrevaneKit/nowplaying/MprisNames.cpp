/*
 * Filters a bus's name list down to MPRIS players and picks Spotify or the first other one.
 * Sorting makes the pick independent of the order in which the bus lists names.
 */
#include "nowplaying/MprisNames.h"

namespace kestrevane::mpris {

namespace {

// The dot matters: a name ending in spotify.instance7 matches, one ending in spotifyd does not.
bool isSpotify(const QString& name) {
    return name == spotifyName || name.startsWith(spotifyName + QLatin1Char('.'));
}

} // namespace

QStringList playerNames(const QStringList& names) {
    QStringList players;
    for (const QString& name : names) {
        if (name.startsWith(namePrefix) && name.size() > namePrefix.size()) {
            players << name;
        }
    }
    players.sort();
    return players;
}

QString spotifyPlayer(const QStringList& players) {
    for (const QString& name : players) {
        if (isSpotify(name)) {
            return name;
        }
    }
    return {};
}

QString otherPlayer(const QStringList& players) {
    for (const QString& name : players) {
        if (!isSpotify(name)) {
            return name;
        }
    }
    return {};
}

} // namespace kestrevane::mpris
