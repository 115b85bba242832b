// The fixture of the tests that run vxfr against the demo host: a scratch folder holding a host
// database made by `vxfr host demo`, and vxfr run on it.
#pragma once

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "vxfr_runner.h"

namespace vxfr::e2e {

class DemoHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        RunResult demo = Run({"host", "demo"});
        ASSERT_EQ(demo.status, 0) << demo.err;
    }
    RunResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--host-db", folder.File("host.db")});
        return RunVxfr(args, folder.path());
    }
    test::ScratchFolder folder;
};

}  // namespace vxfr::e2e
