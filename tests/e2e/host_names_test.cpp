// IBM i's names through vxfr on the embedded host: a file named like one of its fields is
// received and shown in every spelling of its reference.
#include <gmock/gmock.h>

#include "demo_host_fixture.h"

namespace vxfr::e2e {
namespace {

class HostNamesTest : public DemoHostTest {};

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
        SCOPED_TRACE(c.reference.front() + " " + std::to_string(c.reference.size()));
        std::vector<std::string> receive = {"receive", c.reference.front(), "-"};
        receive.insert(receive.end(), c.reference.begin() + 1, c.reference.end());
        RunResult received = Run(receive);
        EXPECT_EQ(received.status, 0) << received.err;
        EXPECT_EQ(received.out, c.received);
        receive[0] = "show";
        receive.erase(receive.begin() + 2);
        RunResult shown = Run(receive);
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_THAT(shown.out, ::testing::HasSubstr("1.25"));
    }
}

}  // namespace
}  // namespace vxfr::e2e
