#pragma once
// The report library's units, started before the main window exists and
// ended after it is gone, in reverse order: the registrations of objects,
// editors, exports, wizards and windows that the program's reports use.

namespace zd {

class ReportLibraryUnits {
public:
    ReportLibraryUnits();
    ~ReportLibraryUnits();
    ReportLibraryUnits(const ReportLibraryUnits&) = delete;
    ReportLibraryUnits& operator=(const ReportLibraryUnits&) = delete;
};

} // namespace zd
