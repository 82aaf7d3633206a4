#pragma once
// The report library's units, as the program starts them: before the main
// window exists, and ended after it is gone, in reverse order. The tests and
// tools that take the program's path start them through this very object.

namespace zd {

class ReportLibraryUnits {
public:
    ReportLibraryUnits();
    ~ReportLibraryUnits();
    ReportLibraryUnits(const ReportLibraryUnits&) = delete;
    ReportLibraryUnits& operator=(const ReportLibraryUnits&) = delete;
};

} // namespace zd
