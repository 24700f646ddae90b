// Writes a generated month of Codex rollouts (CodexSessionMonth) and leaves it on disk, for
// benchmarks that run whole processes over one corpus (bench/codex_vs_ccusage.py).
//
//   bench_codex_rollout_corpus <folder> [MB=150] [month|dense]
// The corpus goes to <folder>/.codex (the folder must not hold one yet). Prints one line:
//   root=<folder>/.codex now=<seconds since 2001-01-01> bytes=<n> usage_lines=<n> rollouts=<n>
#include "CodexRolloutCorpus.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace kestrevane;

int main(int argc, char** argv) {
    ::setenv("TZ", "UTC", 1);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <folder> [MB=150] [month|dense]\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const double megabytes = argc > 2 ? std::atof(argv[2]) : 150;
    const bool dense = argc > 3 && std::string_view(argv[3]) == "dense";
    const QString root = folder + QStringLiteral("/.codex");
    if (QFileInfo::exists(root)) {
        std::fprintf(stderr, "%s exists already\n", qPrintable(root));
        return 2;
    }
    // As many rollouts per megabyte as a month of 600 rollouts of 150 MB has.
    const int rollouts = std::max(1, static_cast<int>(std::lround(600 * megabytes / 150)));
    // Written in a temporary folder inside <folder>, so the move below stays on one file system.
    QDir().mkpath(folder);
    ::setenv("TMPDIR", QFile::encodeName(folder).constData(), 1);
    benchcorpus::CodexSessionMonth corpus(rollouts, megabytes, Date::now(),
                                          dense ? benchcorpus::CodexSessionMonth::Shape::dense
                                                : benchcorpus::CodexSessionMonth::Shape::month);
    corpus.keep();
    if (!QDir().rename(corpus.root(), root)) {
        std::fprintf(stderr, "cannot move %s to %s\n", qPrintable(corpus.root()), qPrintable(root));
        return 1;
    }
    QDir().rmdir(QFileInfo(corpus.root()).path());
    std::printf("root=%s now=%.3f bytes=%zu usage_lines=%zu rollouts=%d\n", qPrintable(root),
                corpus.now().secondsSinceReference, corpus.bytes(), corpus.usageLines(), rollouts);
    return 0;
}
