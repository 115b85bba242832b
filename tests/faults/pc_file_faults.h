// Faults in the operating system's file calls beneath vxfr's PC file service: the test program
// is linked with --wrap for each call (tests/CMakeLists.txt), and while armed every open, read,
// write, seek, close and rename of a PC file is counted, and the one with the chosen number fails
// as the system would fail it (a write with "No space left on device", say). Calls on streams
// opened before arming (the test's own output) pass untouched.
#pragma once

#include <string>
#include <vector>

namespace vxfrpcs::test {

struct PcFileFaults {
    bool armed = false;
    int count = 0;         // operations since arming
    int failAt = 0;        // fail this one (from 1); 0: none
    std::vector<std::string> operations;  // "write", "close", ... in order, for the report
    std::string failed;    // the operation that failed, or empty

    void Arm(int failAtOperation);
    void Disarm() { armed = false; }
};

PcFileFaults& ThePcFileFaults();

}  // namespace vxfrpcs::test
