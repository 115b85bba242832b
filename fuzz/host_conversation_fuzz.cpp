// Any sequence of transfer function requests against a real host system (an SQLite database
// with two members holding records): request texts of every kind, field descriptions, data,
// records, ends. Besides no crash, the host keeps the rule of the replace: a conversation in
// which no end request was accepted commits nothing, so the libraries, files, members and
// records are as they were.
// Input: requests of [code][flag][length, 2 bytes little-endian][data], up to 64 of them.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz_library.h"
#include "hostdb/host_database.h"
#include "pcsupport/transfer_function.h"

using namespace vxfrpcs;

namespace {

// One scratch database for the whole process, in a folder of its own. Inputs share it, so each
// must leave it as the next one expects it.
struct HostSystem {
    std::string folder;
    std::string path;
    std::string pristine;  // a copy of the database as made, to start again after a commit

    HostSystem() {
        // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the
        // X's.
        char pattern[] = "/tmp/vxfrpcs-fuzz-XXXXXX";
        if (!::mkdtemp(pattern)) __builtin_trap();
        folder = pattern;
        path = folder + "/host.db";
        pristine = folder + "/pristine.db";
        std::unique_ptr<hostdb::HostDatabase> database;
        std::vector<hostdb::HostField> fields;
        // Each call gives something true on failure, so the chain stops at the first step that
        // fails. The order matters: the library comes before its files, and a file or member
        // before its rows.
        if (hostdb::HostDatabase::Create(path, database) ||
            hostdb::ParseFieldSpecs("NAME:char(6),AMOUNT:packed(5,2),QTY:zoned(3),N:binary,DUE:date", fields) ||
            database->CreateLibrary("LIB") || database->CreateDataFile("LIB", "ITEMS", fields) ||
            database->InsertRows("LIB/ITEMS", {{"old", "1.00", "1", "1", "2000-01-01"},
                                               {"older", "-2.50", "2", "-3", "1999-12-31"}}) ||
            database->CreateMember("LIB/ITEMS(SECOND)") ||
            database->InsertRows("LIB/ITEMS(SECOND)", {{"two", "0.01", "999", "7", "2039-12-31"}}) ||
            database->CreateSourceFile("LIB", "SRC", 92) ||
            database->InsertRows("LIB/SRC", {{"1.00", "000101", "first line"}})) {
            __builtin_trap();
        }
        // Closed before the copy, which takes host.db alone and would miss changes still held in a
        // -wal file beside it.
        database.reset();
        std::filesystem::copy_file(path, pristine);
        if (!pcsupport::ConfigureHostSystem("", {"sqlite", path, ""})) __builtin_trap();
    }
    ~HostSystem() { std::filesystem::remove_all(folder); }

    void Restore() {
        // A log left from the changed database must not be applied to the restored file, so both
        // side files go first. Removing one that does not exist is no error.
        std::filesystem::remove(path + "-wal");
        std::filesystem::remove(path + "-shm");
        std::filesystem::copy_file(pristine, path, std::filesystem::copy_options::overwrite_existing);
    }
};

HostSystem& System() {
    static HostSystem system;
    return system;
}

// Everything a send could change, as one text.
std::string Snapshot(const std::string& path) {
    // A connection of its own, closed on return, so the text shows what is stored in the file and
    // not what a conversation still holds back.
    std::unique_ptr<hostdb::HostDatabase> database;
    if (hostdb::HostDatabase::Open(path, database)) __builtin_trap();
    std::string out;
    std::vector<std::string> libraries;
    database->ListLibraries(libraries);
    for (const std::string& library : libraries) {
        std::vector<std::string> files;
        database->ListFiles(library, files);
        for (const std::string& file : files) {
            hostdb::FileInfo info;
            database->Describe(library + "/" + file, info);
            out += library + "/" + file + " " + info.text + " " + std::to_string(int(info.authority)) +
                   " " + std::to_string(info.fields.size()) + "\n";
            for (const hostdb::MemberInfo& member : info.members) {
                std::vector<hostdb::RowValues> rows;
                database->ReadRows(library + "/" + file + "(" + member.name + ")", rows);
                out += " (" + member.name + ") " + member.text + "\n";
                for (const hostdb::RowValues& row : rows) {
                    for (const std::string& value : row) out += "  " + value;
                    out += "\n";
                }
            }
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HostSystem& system = System();
    // Taken once, before the first request is sent. It stays valid for later inputs because each
    // run either proves the database unchanged or restores it.
    static const std::string before = Snapshot(system.path);
    fuzz::Input input(data, size);
    uint32_t conversation = 0;
    bool endAccepted = false;
    static char buffer[4096];
    for (int request = 0; request < 64 && input.Left() >= 4; ++request) {
        uint16_t code = static_cast<uint16_t>(1 + input.Byte() % 7);
        uint16_t flag = input.Byte() % 2;
        uint16_t length = static_cast<uint16_t>(input.Byte() | input.Byte() << 8);
        // The remainder allows a full buffer of 4096 bytes, and the length is then cut to what the
        // input still has: 5000 becomes 5000 % 4097 = 903, or 100 if only 100 bytes are left.
        length = static_cast<uint16_t>(std::min<size_t>(length % (sizeof buffer + 1), input.Left()));
        // The buffer is static, so without this a request could see bytes of an earlier one and an
        // input would not behave the same when run alone.
        std::memset(buffer, 0, sizeof buffer);
        for (uint16_t i = 0; i < length; ++i) buffer[i] = static_cast<char>(input.Byte());
        char* returned = nullptr;
        uint16_t returnedLength = 0, second = 0;
        uint16_t answer = pcsupport::TransferFunction(1, nullptr, &conversation, code, buffer, sizeof buffer,
                                                      length, nullptr, flag, &returned, &returnedLength, &second);
        // One accepted end anywhere in the input is enough to allow changes, even if later
        // requests fail.
        if (code == 4 && answer == 0) endAccepted = true;
    }
    char* returned = nullptr;
    uint16_t returnedLength = 0, second = 0;
    // Sent on the same conversation whatever the input ended with, and before the database is
    // compared or restored. Its answer is not looked at.
    pcsupport::TransferFunction(1, nullptr, &conversation, 7, buffer, sizeof buffer, 0, nullptr, 0, &returned,
                                &returnedLength, &second);
    if (!endAccepted) {
        std::string after = Snapshot(system.path);
        if (after != before) {
            std::fprintf(stderr, "oracle: changed without an accepted end\nbefore:\n%s\nafter:\n%s\n",
                         before.c_str(), after.c_str());
            __builtin_trap();
        }
    } else {
        // After an accepted end the contents may rightly differ, so they are not compared; the
        // copy is put back to make `before` true again for the next input.
        system.Restore();
    }
    return 0;
}
