#pragma once
// The window behind a dialog page. While the page runs it, the page hears
// from it each time it has been moved or resized.

#include "StdCtrls.h"

#include <functional>

namespace zd {

class DialogPageForm : public plat::TForm {
public:
    explicit DialogPageForm(plat::TComponent* AOwner) : TForm(AOwner) {}
    // Called once the window stands at its new place or size; empty when
    // no page listens.
    std::function<void()> OnBoundsChanged;

protected:
    bool widgetEvent(QEvent* event) override;
};

// A new form for a dialog page: the engine layer's dialog form when it has
// installed its factory, else a bare one.
plat::TForm* newDialogPageForm();

} // namespace zd
