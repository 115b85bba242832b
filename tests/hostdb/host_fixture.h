// A temporary host system for the host tests: a database file in a fresh folder, configured as
// the default system of the transfer function, and helpers that call EHNTF_STF as the library
// does and decode its answers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codec/host_charset.h"
#include "hostdb/host_database.h"
#include "pcsupport/transfer_function.h"

namespace vxfrpcs::test {

struct StfAnswer {
    uint16_t code = 0;
    uint16_t length = 0;
    std::string data;  // the returned text or description, or the record in the buffer
};

class HostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A second database file in the same folder, e.g. for a named system.
    std::string MakeHost(const std::string& name, std::unique_ptr<hostdb::HostDatabase>& database);

    StfAnswer Stf(uint16_t requestCode, const std::string& data = {}, uint16_t flag = 0,
                  const char* systemClause = nullptr);
    StfAnswer Text(const std::string& text) { return Stf(1, text); }
    // Every answer of request 2 up to the end, as 40-byte records.
    std::vector<std::string> Descriptions();
    // Data requests until the end of data, each record (or name) as received.
    std::vector<std::string> DataUntilEnd(uint16_t* endCode = nullptr);
    std::vector<std::string> Listing(const std::string& request);

    static std::string Ebcdic(const std::string& text);
    static std::string FromEbcdic(const std::string& bytes);

    std::string folder;
    std::string path;
    std::unique_ptr<hostdb::HostDatabase> host;
    uint32_t conversation = 0;
    char buffer[4096] = {};
};

// The host record bytes from a hex text ("F1F2C1", blanks ignored).
std::string Bytes(const std::string& hex);
std::string Hex(const std::string& bytes);

}  // namespace vxfrpcs::test
