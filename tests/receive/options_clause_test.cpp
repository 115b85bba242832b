// The options clause from the settings snapshot: the four format and separator tables with
// their DFT fallbacks, the decimal-error flag, and the sort sequence's forms.
#include <gmock/gmock.h>

#include <cstring>
#include <string>

#include "receive/options_clause.h"
#include "support/library_fixture.h"

namespace vxfrpcs::test {
namespace {

class OptionsClauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&client, 0, sizeof client);
        client.transferBuffer = buffer;
        std::memset(buffer, 'X', sizeof buffer);
        // The values whose texts are DFT (time separator 1 is a colon).
        client.timeFormat = client.dateFormat = client.dateSeparator = 1;
        client.timeSeparator = 4;
    }
    std::string Clause() {
        BuildOptionsClause(client);
        return buffer;
    }
    // The clause with the four format groups at DFT, and `tail` after them.
    static std::string WithDefaults(const std::string& tail, char ignore = 'N') {
        return std::string("OPTIONS IGNDECERR(") + ignore +
               ") TIMFMT(DFT) TIMSEP(DFT) DATFMT(DFT) DATSEP(DFT) " + tail;
    }
    TransferClient client;
    char buffer[kTransferBufferSize];
};

TEST_F(OptionsClauseTest, DefaultsGiveTheFourGroupsAndNothingElse) {
    EXPECT_EQ(Clause(), WithDefaults(""));
    client.ignoreDecimalErrors = 0x100;  // any nonzero value
    EXPECT_EQ(Clause(), WithDefaults("", 'Y'));
    // All four at 1: only the time separator has a text of its own for 1.
    client.timeSeparator = 1;
    EXPECT_EQ(Clause(),
              "OPTIONS IGNDECERR(Y) TIMFMT(DFT) TIMSEP(':') DATFMT(DFT) DATSEP(DFT) ");
}

TEST_F(OptionsClauseTest, EachSettingValueSelectsItsText) {
    const char* timeFormats[] = {"DDS", "DFT", "EUR", "HMS", "ISO", "JIS", "USA", "DFT"};
    const char* dateFormats[] = {"DDS", "DFT", "DMY", "EUR", "ISO", "JIS",
                                 "JUL", "MDY", "USA", "YMD", "DFT"};
    const char* timeSeparators[] = {"' '", "':'", "','", "DFT", "DFT", "NUL", "'.'", "DFT", "DFT"};
    const char* dateSeparators[] = {"' '", "DFT", "','", "'-'", "DFT", "NUL", "'.'", "'/'", "DFT"};
    for (uint16_t value = 0; value < 11; ++value) {
        client.timeFormat = value;
        client.dateFormat = value;
        client.timeSeparator = value;
        client.dateSeparator = value;
        auto pick = [value](const auto& table) {
            return table[std::min<size_t>(value, std::size(table) - 1)];
        };
        EXPECT_EQ(Clause(), std::string("OPTIONS IGNDECERR(N) TIMFMT(") + pick(timeFormats) +
                                ") TIMSEP(" + pick(timeSeparators) + ") DATFMT(" +
                                pick(dateFormats) + ") DATSEP(" + pick(dateSeparators) + ") ")
            << "value " << value;
    }
    // A value read from a negative setting compares as unsigned and falls to DFT.
    client.timeFormat = client.dateFormat = client.timeSeparator = client.dateSeparator = 0xFFFF;
    EXPECT_EQ(Clause(), WithDefaults(""));
}

TEST_F(OptionsClauseTest, SortSequenceForms) {
    struct Case {
        const char* value;
        const char* tail;
    } cases[] = {
        {"", ""},
        {"*JOB", ""},
        {"*job", "SRTSEQ(*job) "},
        {"*JOB ", "SRTSEQ(*JOB ) "},
        {"*HEX", "SRTSEQ(*HEX) "},
        {"QSYS/QLA10025", "SRTSEQ('QSYS/QLA10025') "},
        {" lib/tbl ", "SRTSEQ(' lib/tbl ') "},
        // An apostrophe inside a quoted value is doubled, so it cannot end the text.
        {"MY'LIB/T') IGNDECERR(Y", "SRTSEQ('MY''LIB/T'') IGNDECERR(Y') "},
    };
    for (const Case& c : cases) {
        std::strcpy(client.sortSequence, c.value);
        EXPECT_EQ(Clause(), WithDefaults(c.tail)) << '"' << c.value << '"';
    }
}

TEST_F(OptionsClauseTest, LongestSortSequenceOfApostrophesStaysInTheBuffer) {
    std::memset(client.sortSequence, '\'', sizeof client.sortSequence - 1);
    client.sortSequence[sizeof client.sortSequence - 1] = '\0';
    std::string clause = Clause();
    EXPECT_EQ(clause, WithDefaults("SRTSEQ('" + std::string(440, '\'') + "') "));
    EXPECT_EQ(buffer[clause.size() + 1], 'X');  // nothing written after the terminator
}

}  // namespace
}  // namespace vxfrpcs::test
