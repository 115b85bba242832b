// The xlsx workbook writer (see table_output.h), built into the vxfr program alone, so that only
// vxfr links libxlsxwriter.
#pragma once

#include "table_output.h"

namespace vxfr {

bool WriteWorkbook(const std::string& path, const std::string& sheet, const std::vector<ReceivedField>& fields,
                   ReceivedRows& rows, std::string& error);

}  // namespace vxfr
