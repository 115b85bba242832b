// IBM i's names through vxfr on the embedded host: names with $ # @, the special values of the
// library and the member, and what is no name refused with the rule; a file named like one of
// its fields is received and shown in every spelling of its reference.
#include <gmock/gmock.h>

#include "demo_host_fixture.h"

namespace vxfr::e2e {
namespace {

using ::testing::HasSubstr;

// The acceptance tests build host files with vxfr itself, receive the still empty file only for
// its description file, and send records with it. A table of command lines then runs against that
// state, so setup steps are fatal assertions: without the files or members the table would prove
// nothing. The refusal test sets nothing up and ends by checking that nothing was created.
class HostNamesTest : public DemoHostTest {};

TEST_F(HostNamesTest, IbmINamesAndSpecialValuesAreTaken) {
    ASSERT_EQ(Run({"host", "create", "DEMO/ORD#HIST", "--fields", "NAME:char(8),QTY#:packed(5,0)"}).status, 0);
    ASSERT_EQ(Run({"host", "create", "QGPL/$DATA", "--fields", "$V:char(4)"}).status, 0);
    ASSERT_EQ(Run({"host", "create", "LIB/F@1", "--fields", "A@:char(4)"}).status, 0);
    // No records exist yet; this receive is run for o.fdf, which both sends below name.
    ASSERT_EQ(Run({"receive", "DEMO/ORD#HIST", "o.csv", "--fdf", "o.fdf"}).status, 0);
    folder.Write("old.csv", "OLD,1\r\n");
    folder.Write("new.csv", "NEW,2\r\nNEWER,3\r\n");
    ASSERT_EQ(Run({"--yes", "send", "old.csv", "DEMO/ORD#HIST", "--fdf", "o.fdf"}).status, 0);
    // A second member makes *FIRST and *LAST differ: the first holds OLD, M#1 holds NEW and NEWER.
    RunResult member = Run({"--yes", "send", "new.csv", "DEMO/ORD#HIST(M#1)", "--fdf", "o.fdf", "--create", "member"});
    ASSERT_EQ(member.status, 0) << member.err;
    // The end mark \x1A is written even when there are no records, as for QGPL/$DATA. The first
    // *LIBL case names no member and reads the first one: QTY# 1 times 2 gives 2. In the next,
    // QTY# in double quotes is the field and not a string, so only the record with 3 is left.
    struct Case {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {{"receive", "DEMO/ORD#HIST(M#1)", "-"}, "NEW,2\r\nNEWER,3\r\n\x1A"},
        {{"receive", "DEMO/ORD#HIST(*LAST)", "-"}, "NEW,2\r\nNEWER,3\r\n\x1A"},
        {{"receive", "DEMO/ORD#HIST(*FIRST)", "-"}, "OLD,1\r\n\x1A"},
        {{"receive", "*LIBL/ORD#HIST", "-", "--select", "QTY# * 2, ord#hist.NAME", "--where", "QTY# >= 1"}, "2,OLD\r\n\x1A"},
        {{"receive", "*libl/ord#hist(*last)", "-", "--where", "\"QTY#\" = 3"}, "NEWER,3\r\n\x1A"},
        {{"receive", "QGPL/$DATA", "-"}, "\x1A"},
        {{"receive", "LIB/F@1", "-", "--select", "count(A@)"}, "0\r\n\x1A"},
        {{"receive", "*LIBL/ITEMS", "-", "--select", "count(*)"}, "4\r\n\x1A"},
        {{"list", "DEMO/ORD*(*)"}, "DEMO/ORD#HIST(ORD#HIST)\nDEMO/ORD#HIST(M#1)\n"},
        {{"list", "*LIBL/ORD#HIST(*)"}, "DEMO/ORD#HIST(ORD#HIST)\nDEMO/ORD#HIST(M#1)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        RunResult run = Run(c.args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
    RunResult shown = Run({"show", "DEMO/ORD#HIST(*LAST)", "--select", "QTY#"});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_THAT(shown.out, HasSubstr("QTY#"));
}

TEST_F(HostNamesTest, WhatIsNoIbmINameIsRefusedWithTheRule) {
    // The refusals quote this text word for word. ABCDEFGHIJK below breaks it by one character,
    // having 11.
    const std::string rule = "1 to 10 of A-Z, 0-9, $ # @ _, the first not a digit or _";
    // A malformed name in a receive ends with status 2. *CURLIB is accepted as a name but the host
    // cannot resolve it, hence status 1.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string says;
    } cases[] = {
        {{"receive", "DEMO/1ORD", "-"}, 2, "'DEMO/1ORD' is not a host file name"},
        {{"receive", "DEMO/_ORD", "-"}, 2, "'DEMO/_ORD' is not a host file name"},
        {{"receive", "DEMO/ORD%", "-"}, 2, "'DEMO/ORD%' is not a host file name"},
        {{"receive", "DEMO/ABCDEFGHIJK", "-"}, 2, "'DEMO/ABCDEFGHIJK' is not a host file name"},
        {{"receive", "DEMO/ITEMS(*NEXT)", "-"}, 2, "'DEMO/ITEMS(*NEXT)' is not a host file name"},
        {{"receive", "*ALL/ITEMS", "-"}, 2, "'*ALL/ITEMS' is not a host file name"},
        {{"host", "create", "DEMO/9X", "--fields", "A:char(1)"}, 1, "\"9X\" is not a file name (" + rule + ")."},
        {{"host", "create", "DEMO/X", "--fields", "_A:char(1)"}, 1, "\"_A\" is not a field name"},
        {{"host", "create", "*LIBL/X", "--fields", "A:char(1)"}, 2, "host create wants LIB/FILE, not '*LIBL/X'"},
        {{"receive", "*CURLIB/ITEMS", "-"}, 1, "The host system has no current library (*CURLIB)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        RunResult run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.says));
        // Only these receives broke the naming rule; the other messages are checked through says
        // alone.
        if (c.args[0] == "receive" && c.status == 2) {
            EXPECT_THAT(run.err, HasSubstr(rule));
        }
    }
    // The exact list also shows that DEMO/X, a valid file name with a refused field, was not left
    // behind.
    RunResult files = Run({"list", "DEMO/"});
    EXPECT_EQ(files.out, "DEMO/CUSTOMERS\nDEMO/EVENTS\nDEMO/INBOX\nDEMO/ITEMS\n");
}

TEST_F(HostNamesTest, AFileNamedLikeItsFieldIsReceivedAndShown) {
    ASSERT_EQ(Run({"host", "create", "DEMO/PRICE", "--fields", "PRICE:packed(5,2)"}).status, 0);
    ASSERT_EQ(Run({"receive", "DEMO/PRICE", "p.csv", "--fdf", "p.fdf"}).status, 0);
    folder.Write("p.csv", "1.25\r\n-3.5\r\n");
    RunResult sent = Run({"--yes", "send", "p.csv", "DEMO/PRICE", "--fdf", "p.fdf"});
    ASSERT_EQ(sent.status, 0) << sent.err;
    struct Case {
        std::vector<std::string> reference;
        const char* received;
    } cases[] = {
        {{"DEMO/PRICE"}, "1.25\r\n-3.5\r\n\x1A"},
        {{"DEMO/PRICE(PRICE)"}, "1.25\r\n-3.5\r\n\x1A"},
        {{"DEMO/PRICE", "--select", "PRICE"}, "1.25\r\n-3.5\r\n\x1A"},
        {{"DEMO/PRICE(PRICE)", "--select", "PRICE", "--where", "PRICE > 0"}, "1.25\r\n\x1A"},
    };
    for (const Case& c : cases) {
        // The argument count tells apart cases with the same reference: DEMO/PRICE comes with 1
        // and with 3.
        SCOPED_TRACE(c.reference.front() + " " + std::to_string(c.reference.size()));
        std::vector<std::string> receive = {"receive", c.reference.front(), "-"};
        receive.insert(receive.end(), c.reference.begin() + 1, c.reference.end());
        RunResult received = Run(receive);
        EXPECT_EQ(received.status, 0) << received.err;
        EXPECT_EQ(received.out, c.received);
        receive[0] = "show";
        // Index 2 is the "-" that names the PC file of a receive; show gets the same reference and
        // options without it.
        receive.erase(receive.begin() + 2);
        RunResult shown = Run(receive);
        EXPECT_EQ(shown.status, 0) << shown.err;
        // 1.25 is in all four results, even where PRICE > 0 drops -3.5.
        EXPECT_THAT(shown.out, ::testing::HasSubstr("1.25"));
    }
}

}  // namespace
}  // namespace vxfr::e2e
