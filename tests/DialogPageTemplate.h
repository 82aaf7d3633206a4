#pragma once
// The dialog page of the designer's tests of what is typed in the object
// inspector: DialogPage1 holding the button Button1 at (10, 100), 75 x 25,
// which they move and change.

#include "zdClass_page.h"
#include "zdClass_report.h"
#include "zdDCtrl.h"

namespace dialogtemplate {

inline constexpr long double kButtonLeft = 10;
inline constexpr long double kButtonTop = 100;

// Registers the dialog controls' script classes, once; a report made
// afterwards knows them.
inline void startDialogControls()
{
    static const bool started = [] {
        zd::startDialogControlsUnit();
        return true;
    }();
    (void)started;
}

// A base of fixtures whose report is made after it: the report's script
// knows the dialog controls.
struct DialogControlsStarted {
    DialogControlsStarted() { startDialogControls(); }
};

// Adds DialogPage1 with Button1 to Report (the dialog controls registered).
inline TzdDialogPage* addDialogPage(TzdReport& Report)
{
    startDialogControls();
    auto* page = new TzdDialogPage(&Report);
    page->SetParent(&Report);
    page->SetName(QStringLiteral("DialogPage1"));
    page->SetBounds(265, 150, 300, 200);
    auto* button = new TzdButtonControl(&Report);
    button->SetParent(page);
    button->SetName(QStringLiteral("Button1"));
    button->SetBounds(kButtonLeft, kButtonTop, 75, 25);
    return page;
}

} // namespace dialogtemplate
