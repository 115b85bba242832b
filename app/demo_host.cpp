// The contents of the DEMO library.
#include "demo_host.h"

namespace vxfr {
namespace {

using namespace vxfrpcs::hostdb;

// Creates a small library with fixed contents from a table in the code. DemoFiles gives each
// file's name, text, field list and rows; CreateDemoLibrary makes the library first and then, file
// by file, parses the field list, creates the file and inserts its rows. It stops at the first
// failure and leaves in place what was made before it.
struct DemoFile {
    const char* name;
    const char* text;
    const char* fields;
    // Values are text in the order of the entry's field list, one for each field: a CUSTOMERS row
    // has five values for five fields. No rows means the file is only created.
    std::vector<RowValues> rows;
};

std::vector<DemoFile> DemoFiles() {
    return {
        {"CUSTOMERS", "Customers", "CUSTNO:zoned(6),NAME:char(20),CITY:char(16),BALANCE:packed(11,2),SINCE:date",
         {{"1001", "Adler Tools", "Bremen", "1520.75", "2019-03-01"},
          {"1002", "Brook & Sons", "Leeds", "-37.10", "2020-11-15"},
          {"1003", "Castell SA", "Girona", "0.00", "2021-06-30"},
          {"1004", "Dunmore Ltd", "Cork", "98000.00", "2018-01-09"},
          {"1005", "Eriksen AS", "Bergen", "12.5", "2022-02-28"}}},
        {"ITEMS", "Items with binary, zoned and hex fields", "ITEM:char(8),QTY:binary,WEIGHT:zoned(7,3),RATE:binary(9,2),CODE:hex(2)",
         {{"BOLT-M6", "1200", "0.012", "0.15", "0A1F"},
          {"NUT-M6", "3400", "0.004", "0.05", "0A20"},
          {"WASHER", "-5", "0.001", "0.01", "FF00"},
          {"BRACKET", "75", "1.250", "4.99", "0001"}}},
        {"EVENTS", "Dates, times and timestamps", "EVENT:binary,DAY:date,AT:time,STAMP:timestamp",
         {{"1", "2024-01-02", "08:30:00", "2024-01-02 08:30:00.000000"},
          {"2", "2024-02-29", "23:59:59", "2024-02-29 23:59:59.999999"},
          {"3", "1999-12-31", "00:00:00", "1999-12-31 00:00:00.000001"}}},
        {"INBOX", "An empty file to send into", "NAME:char(20),AMOUNT:packed(11,2),QTY:binary,RATE:binary(9,2),DUE:date",
         {}},
    };
}

}  // namespace

bool CreateDemoLibrary(HostDatabase& database, std::string& error) {
    if (HostError failed = database.CreateLibrary("DEMO", "vxfr demo library")) {
        // The hint to drop DEMO is added for this code alone, as dropping would not help with
        // another failure.
        error = failed.text + (failed.code == kHostAlreadyExists ? " (vxfr host drop DEMO removes it)" : "");
        return false;
    }
    for (const DemoFile& file : DemoFiles()) {
        std::vector<HostField> fields;
        CreateFileOptions options;
        options.text = file.text;
        HostError failed = ParseFieldSpecs(file.fields, fields);
        // Each step runs only if those before it succeeded, so failed keeps the first error and
        // one report below serves all three.
        if (!failed) failed = database.CreateDataFile("DEMO", file.name, fields, options);
        if (!failed && !file.rows.empty())
            failed = database.InsertRows(std::string("DEMO/") + file.name, file.rows);
        if (failed) {
            error = std::string("DEMO/") + file.name + ": " + failed.text;
            return false;
        }
    }
    return true;
}

}  // namespace vxfr
