// The temporary host system of the host tests.
#include "host_fixture.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include "codec/decimal_codec.h"

namespace vxfrpcs::test {

// Gives each test a temporary folder with a new host database, registers it with the transfer
// function, and removes everything afterwards. Stf is the one place that calls the transfer
// function; Text, Descriptions, DataUntilEnd and Listing build on it with request codes 1, 2 and
// 3. These calls share the fixture's conversation and buffer, so they act on one transfer at a
// time and have to follow its order: the request text first, then descriptions or data.
void HostTest::SetUp() {
    // A writable array is needed because mkdtemp replaces the X characters in place with the name
    // it chose.
    char pattern[] = "/tmp/vxfrpcs-host-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    path = MakeHost("host.db", host);
    ASSERT_TRUE(pcsupport::ConfigureHostSystem("", {"sqlite", path, ""}));
}

void HostTest::TearDown() {
    // The order matters: the configured systems and the open database are let go before the files
    // are unlinked, and rmdir succeeds only on an empty folder.
    pcsupport::ResetHostSystems();
    host.reset();
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") unlink((folder + "/" + name).c_str());
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
}

std::string HostTest::MakeHost(const std::string& name, std::unique_ptr<hostdb::HostDatabase>& database) {
    std::string file = folder + "/" + name;
    hostdb::HostError error = hostdb::HostDatabase::Create(file, database);
    EXPECT_FALSE(error) << error.text;
    return file;
}

StfAnswer HostTest::Stf(uint16_t requestCode, const std::string& data, uint16_t flag, const char* systemClause) {
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, data.data(), std::min(data.size(), sizeof buffer));
    char* returned = nullptr;
    uint16_t length = 0xFFFF;
    uint16_t second = 0xFFFF;
    StfAnswer answer;
    answer.code = pcsupport::TransferFunction(1, nullptr, &conversation, requestCode, buffer, sizeof buffer,
                                              static_cast<uint16_t>(data.size()), systemClause, flag, &returned,
                                              &length, &second);
    answer.length = length;
    // The bytes are copied out because the next call clears the shared buffer. Giving the length
    // keeps zero bytes, which packed and binary fields contain.
    if (returned && length) answer.data.assign(returned, length);
    return answer;
}

std::vector<std::string> HostTest::Descriptions() {
    std::vector<std::string> descriptions;
    for (int i = 0; i < 100; ++i) {
        StfAnswer answer = Stf(2);
        if (answer.code != 0) {
            EXPECT_EQ(answer.code, 0x1FFF) << answer.data;
            break;
        }
        EXPECT_EQ(answer.length, 40);
        descriptions.push_back(answer.data);
    }
    return descriptions;
}

std::vector<std::string> HostTest::DataUntilEnd(uint16_t* endCode) {
    std::vector<std::string> records;
    for (int i = 0; i < 10000; ++i) {
        StfAnswer answer = Stf(3);
        if (answer.code != 0) {
            // A caller that passes endCode judges the code itself, so an expected failure does not
            // fail the test here; otherwise only 0x1FFF counts as a proper end.
            if (endCode) {
                *endCode = answer.code;
            } else {
                EXPECT_EQ(answer.code, 0x1FFF) << answer.data;
            }
            break;
        }
        records.push_back(answer.data);
    }
    return records;
}

std::vector<std::string> HostTest::Listing(const std::string& request) {
    StfAnswer answer = Text(request);
    EXPECT_EQ(answer.code, 0) << answer.data;
    std::vector<std::string> names;
    for (const std::string& name : DataUntilEnd()) names.push_back(FromEbcdic(name));
    return names;
}

std::string HostTest::Ebcdic(const std::string& text) {
    const codec::HostCharset* charset = codec::HostCharset::For(37);
    // The size is counted in characters, not UTF-8 bytes: an accented letter takes two bytes in
    // UTF-8 but one in CCSID 37.
    std::string out(codec::HostCharset::CharacterCount(text), '\0');
    charset->Encode(text, reinterpret_cast<uint8_t*>(out.data()), out.size());
    return out;
}

std::string HostTest::FromEbcdic(const std::string& bytes) {
    return codec::HostCharset::For(37)->Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string Bytes(const std::string& hex) {
    std::string digits;
    for (char c : hex) if (c != ' ') digits.push_back(c);
    std::string out(digits.size() / 2, '\0');
    codec::EncodeHex(digits, reinterpret_cast<uint8_t*>(out.data()), out.size());
    return out;
}

std::string Hex(const std::string& bytes) {
    return codec::DecodeHex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace vxfrpcs::test
