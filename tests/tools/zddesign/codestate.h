#pragma once
// zddesign --gui --dump-code FILE: the state of the designer window's code
// page, rewritten whenever it changes, for scripts that drive the window
// and wait for an outcome instead of sleeping.

class QString;
class QWidget;

namespace zddesign {

// Polls Window every 100 ms and replaces FILE (atomically) when the text
// changed. The lines:
//   tab N                       the page tab shown (0: the code page)
//   codewindow X Y W H          the editor's text area on the screen
//   cells W H gutter G top T left L
//   datatree TAB                the data tree's tab shown
//   datatab I X Y W H           its tabs
//   node X Y W H TEXT           the nodes of its tree that are in view
//   caret COLUMN LINE
//   line N TEXT                 the editor's lines
//   breakpoints L1 L2 ...
//   bookmarks N:LINE ...        the bookmarks set, by number
//   completion shown|hidden [X Y W H]
//   item TEXT                   one per entry of the completion list
//   debug idle|running|paused LINE|shown
//                               the designer's script run (shown: over,
//                               its preview showing the pages)
//   watch TEXT                  the watch window's lines
//   window XID NAME [TITLE]     the program's shown windows (NAME "-"
//                               when the window has none), in no order
//   result TEXT                 the evaluate window's result, while shown
//   message TEXT                a message box's text, while shown
void watchCodeState(QWidget* Window, const QString& FileName);

} // namespace zddesign
