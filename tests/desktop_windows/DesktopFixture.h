#pragma once
// The program on the desktop: its main window over a data file of one
// record, a label template in "Ses", and the report list the user opens.

#include "Dialogs_fixture.h"
#include "LabelTemplate_fixture.h"
#include "Sestavy_f.h"

#include <memory>

namespace desktoptest {

class ProgramOnDesktop : public dialogtest::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        dialogtest::writeLabelTemplate(path("Ses/kody.zd3"), dialogtest::u8("Kódy"));
        newFile();
        addRecord(QStringLiteral("SRV-0001"));
    }

    std::unique_ptr<TSestavyZazaDuzudi> list()
    {
        return std::make_unique<TSestavyZazaDuzudi>(window->ClientDataSet1, window->AdresarProgramu);
    }
};

} // namespace desktoptest
