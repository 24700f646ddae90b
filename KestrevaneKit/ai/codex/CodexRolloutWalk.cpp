/*
 * Walks a folder tree depth first with the POSIX directory calls and hands each rollout-named
 * entry to a visitor. The same visitor contract serves a live walk, a recording of one and a
 * replay of that recording, so a reader need not know which it gets. Failures to open or read
 * folders are noted in the result and do not end the walk; a visitor returning false does.
 */
#include "ai/codex/CodexRolloutWalk.h"

#include "ai/codex/CodexRolloutFormat.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace kestrevane {

namespace {

struct Walker {
    const std::function<bool(const CodexRolloutItem&)>& visit;
    CodexWalkResult result;

    // Returns false when the visitor stopped the walk.
    bool walk(const QByteArray& folder, bool top) {
        DIR* dir = ::opendir(folder.constData());
        if (dir == nullptr) {
            // A failure at the top leaves opened false, while one further down only marks the
            // result as incomplete. Both return true, since false is reserved for a visitor's
            // stop.
            if (top) {
                result.opened = false;
            } else {
                result.hadErrors = true;
            }
            return true;
        }
        if (top) {
            result.opened = true;
        }
        // This descriptor belongs to dir and is closed with it, so it must not be closed
        // separately or used after closedir.
        const int dirFd = ::dirfd(dir);
        std::vector<QByteArray> subfolders;
        for (;;) {
            // readdir returns null both at the end and on failure, and only a failure sets errno,
            // so it has to be cleared before each call.
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (entry == nullptr) {
                if (errno != 0) {
                    result.hadErrors = true;
                }
                break;
            }
            const char* name = entry->d_name;
            if (name[0] == '.') {
                continue;  // hidden, "." and ".."
            }
            const QByteArray path = folder + '/' + name;
            unsigned char type = entry->d_type;
            const QString fileName = QFile::decodeName(name);
            const bool rolloutName = isCodexRolloutName(fileName);
            if (type == DT_DIR) {
                subfolders.push_back(path);
                continue;
            }
            // Some file systems report no entry type. Such an entry needs the stat below whatever
            // its name, as it may be a folder to enter.
            if (!rolloutName && type != DT_UNKNOWN) {
                continue;
            }
            struct stat st {};
            const bool statOk = ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
            // Saved at once, because later calls may overwrite errno before the message is built.
            const int statErrno = errno;
            if (statOk && S_ISDIR(st.st_mode)) {
                subfolders.push_back(path);
                continue;
            }
            if (!rolloutName) {
                continue;
            }
            CodexRolloutItem item;
            item.path = QFile::decodeName(path);
            item.statOk = statOk;
            if (!statOk) {
                item.error = QStringLiteral("%1: %2").arg(item.path, QString::fromLocal8Bit(std::strerror(statErrno)));
            } else {
                item.isRegular = S_ISREG(st.st_mode);
                item.isSymlink = S_ISLNK(st.st_mode);
                item.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
                item.inode = static_cast<std::uint64_t>(st.st_ino);
                item.modified = Date::fromUnix(static_cast<double>(st.st_mtim.tv_sec) +
                                               static_cast<double>(st.st_mtim.tv_nsec) / 1e9);
            }
            if (!visit(item)) {
                ::closedir(dir);
                // The false travels up through each level of the recursion, so no sibling folder
                // is entered after a stop.
                result.stopped = true;
                return false;
            }
        }
        ::closedir(dir);
        // Subfolders wait until this folder is closed, so a deep tree does not hold one open
        // descriptor per level. A folder's own rollouts are therefore visited before those of its
        // subfolders.
        for (const QByteArray& sub : subfolders) {
            if (!walk(sub, false)) {
                return false;
            }
        }
        return true;
    }
};

} // namespace

CodexWalkResult walkCodexRollouts(const QString& sessionsFolder,
                                  const std::function<bool(const CodexRolloutItem&)>& visit) {
    Walker walker{visit, {}};
    walker.walk(QFile::encodeName(sessionsFolder), true);
    return walker.result;
}

CodexRolloutTree recordCodexRollouts(const QString& sessionsFolder, const CancellationToken* cancel) {
    CodexRolloutTree tree;
    tree.result = walkCodexRollouts(sessionsFolder, [&](const CodexRolloutItem& item) {
        // The token is checked before the entry is recorded, so the entry at which a cancel is
        // noticed is not in the tree.
        if (cancel != nullptr && cancel->isCancelled()) {
            return false;
        }
        tree.items.push_back(item);
        return true;
    });
    return tree;
}

CodexWalkResult replayCodexRollouts(const CodexRolloutTree& tree,
                                    const std::function<bool(const CodexRolloutItem&)>& visit) {
    // Starting from the recorded result keeps its error flags, and a recording that was cut short
    // still reports stopped when the visitor accepts each item.
    CodexWalkResult result = tree.result;
    for (const CodexRolloutItem& item : tree.items) {
        if (!visit(item)) {
            result.stopped = true;
            break;
        }
    }
    return result;
}

} // namespace kestrevane
