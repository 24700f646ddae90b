/*
 * Checks the code-signing requirement text built for the store app and for the helper from an
 * optional team identifier. A missing team gives the bare identifier clause and one log line, a
 * malformed one gives a clause that cannot be met, and a well-formed one gives the full text. The
 * logging tests first reset the once-only state, then capture Qt messages while the calls run.
 */
#include "contract/HelperSigningRequirement.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QtGlobal>

using namespace kestrevane;

namespace {

// A Qt message handler is a plain function pointer and cannot carry state, so the messages go to
// this shared list.
QStringList captured;

void capture(QtMsgType, const QMessageLogContext&, const QString& message) { captured << message; }

// Captures messages for its own lifetime: the constructor empties the list before installing the
// handler, and the destructor puts the previous handler back, even when a test returns early.
class CapturedLog {
public:
    CapturedLog() {
        captured.clear();
        previous_ = qInstallMessageHandler(capture);
    }
    ~CapturedLog() { qInstallMessageHandler(previous_); }

private:
    QtMessageHandler previous_;
};

const QString appClause = QStringLiteral("identifier \"com.harrowmintvale.kestrevane\"");
const QString helperClause = QStringLiteral("identifier \"com.harrowmintvale.kestrevane.helper\"");
const QString degradationLine =
    QStringLiteral("Kestrevane: code-signing requirement degraded to bundle identifier only: no Team ID configured");

} // namespace

TEST(HelperSigningRequirement, MissingTeamDegradesToTheIdentifierAndLogsOnce) {
    // The once-only state outlasts a single call, so without this reset the result would depend on
    // which tests ran before.
    HelperSigningRequirement::resetDegradationLogForTesting();
    CapturedLog log;
    EXPECT_EQ(HelperSigningRequirement::storeApp(std::nullopt), appClause);
    EXPECT_EQ(HelperSigningRequirement::storeApp(QString()), appClause);
    EXPECT_EQ(HelperSigningRequirement::helper(QStringLiteral("")), helperClause);
    // No value, a null string and an empty string all count as missing, and the three calls
    // together log a single line.
    EXPECT_EQ(captured, QStringList{degradationLine});
}

TEST(HelperSigningRequirement, MalformedTeamRefusesEveryPeerWithoutLogging) {
    HelperSigningRequirement::resetDegradationLogForTesting();
    CapturedLog log;
    // Besides wrong lengths of 9 and 11, several entries have exactly ten characters and fail on
    // one of them. The quote matters most, since the team is placed inside a quoted string. The
    // last two end in a superscript two and a Roman numeral, which are numbers but not decimal
    // digits.
    const QString malformed[] = {
        QStringLiteral("ABCDE1234"),   QStringLiteral("ABCDE123456"), QStringLiteral("ABCDe12345"),
        QStringLiteral("ABCD 12345"),  QStringLiteral("ABCD-12345"),  QStringLiteral("ABCDE12345\""),
        QStringLiteral("ABCDE1234\""), QStringLiteral("ABCDE1234²"),  QString::fromUtf8("ABCDE1234\xe2\x85\xa0"),
    };
    for (const QString& team : malformed) {
        EXPECT_EQ(HelperSigningRequirement::storeApp(team), appClause + QStringLiteral(" and never")) << team.toStdString();
    }
    EXPECT_TRUE(captured.isEmpty());
}

TEST(HelperSigningRequirement, WellFormedTeamGivesTheFullRequirement) {
    const QString team = QStringLiteral("A1B2C3D4E5");
    // The comments inside the literals are part of the expected text. The team appears only in the
    // two Developer branches, and the outer parentheses keep the identifier and anchor conditions
    // applied to every alternative.
    const QString expected =
        appClause
        + QStringLiteral(" and anchor apple generic and (certificate leaf[field.1.2.840.113635.100.6.1.9] /* Mac App Store */"
                         " or certificate leaf[field.1.2.840.113635.100.6.1.25.1] /* TestFlight */"
                         " or (certificate 1[field.1.2.840.113635.100.6.2.6] /* Developer ID CA */"
                         " and certificate leaf[field.1.2.840.113635.100.6.1.13] /* Developer ID Application */"
                         " and certificate leaf[subject.OU] = \"A1B2C3D4E5\")"
                         " or (certificate leaf[field.1.2.840.113635.100.6.1.12] /* Apple Development */"
                         " and certificate leaf[subject.OU] = \"A1B2C3D4E5\"))");
    EXPECT_EQ(HelperSigningRequirement::storeApp(team), expected);

    QString helperText = HelperSigningRequirement::helper(team);
    // After swapping the identifier clause the two texts must match, so the helper and the app
    // differ in nothing else.
    EXPECT_EQ(helperText.replace(helperClause, appClause), expected);
}

TEST(HelperSigningRequirement, OtherScriptsPassTheWellFormednessTest) {
    // Each entry has ten characters. The last holds eleven UTF-16 units, because its first letter
    // is a surrogate pair, so a check on QString::size() would reject it.
    const QString wellFormed[] = {
        QString::fromUtf8("ΑΒΓΔΕΖΗΘΙΚ"),                    // Greek capitals (Lu)
        QString::fromUtf8("٠١٢٣٤٥٦٧٨٩"),                    // Arabic-Indic digits (Nd)
        QString::fromUtf8("ǅǈǋǲABCDEF"),                    // title-case letters (Lt)
        QString::fromUtf8("\xf0\x9d\x90\x80") + QStringLiteral("BCDEFGHIJ"),  // a letter beyond the BMP counts once
    };
    for (const QString& team : wellFormed) {
        EXPECT_TRUE(HelperSigningRequirement::isWellFormedTeamIdentifier(team)) << team.toStdString();
        // This ending belongs to the full requirement; a refused team would end in "and never".
        EXPECT_TRUE(HelperSigningRequirement::storeApp(team).endsWith(QStringLiteral("\"))")));
    }
}
