#include "AdapterLine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBoundaryFinder>

namespace kestrevane {

QString cutOnCharacterBoundary(const QString& text, qsizetype cap) {
    if (text.size() <= cap) {
        return text;
    }
    // A few units past the cut are enough to tell whether a character goes on across it.
    const QString head = text.left(cap + 16);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, head);
    finder.setPosition(cap);
    if (finder.isAtBoundary() || finder.toPreviousBoundary() > 0) {
        return head.left(finder.position());
    }
    // One character longer than the cap (a letter under a thousand accents): cut between code
    // points rather than lose the whole text.
    qsizetype end = cap;
    if (text.at(end).isLowSurrogate() && text.at(end - 1).isHighSurrogate()) {
        --end;
    }
    return head.left(end);
}

QByteArray adapterLine(const mpris::PlayerProperties* player, const QString& appName,
                       const std::optional<QByteArray>& artworkPng, bool withArtwork) {
    QJsonObject payload;
    if (player != nullptr) {
        payload.insert(QStringLiteral("title"), cutOnCharacterBoundary(player->title));
        payload.insert(QStringLiteral("artist"), cutOnCharacterBoundary(player->artist));
        payload.insert(QStringLiteral("album"), cutOnCharacterBoundary(player->album));
        payload.insert(QStringLiteral("duration"), player->lengthSec.value_or(0));
        payload.insert(QStringLiteral("elapsedTime"), player->positionSec.value_or(0));
        payload.insert(QStringLiteral("playing"), player->playbackStatus == QLatin1StringView("Playing"));
        if (player->volume) {
            payload.insert(QStringLiteral("volume"), *player->volume);
        }
        payload.insert(QStringLiteral("appName"), cutOnCharacterBoundary(appName));
        if (withArtwork) {
            payload.insert(QStringLiteral("artworkData"),
                           artworkPng ? QString::fromLatin1(artworkPng->toBase64()) : QString());
        }
    }
    QJsonObject root;
    root.insert(QStringLiteral("payload"), payload);
    return QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace kestrevane
