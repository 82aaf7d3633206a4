// Marks and bookmarks, the memo's edit-control messages, and the key map
// streamed as differences from the defaults.

#include "EditorFixture.h"

#include "PropStream.h"
#include "Streams.h"

#include <gtest/gtest.h>

using namespace edtest;

TEST(PlainEditMarks, ABookmarkNumberIsOnOneLine)
{
    auto e = editorWith({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    // SetBookMark takes the number, then the column, then the line; GetBookMark later reports x =
    // 2 from the second call.
    e->SetBookMark(3, 1, 5);
    e->SetBookMark(3, 2, 9);
    EXPECT_EQ(e->MarkList()->Count(), 1);
    EXPECT_EQ(e->Bookmarks(3)->MarkLine(), 9);
    EXPECT_TRUE(e->Bookmarks(3)->IsBookmark());
    EXPECT_EQ(e->Bookmarks(3)->ImageIndex(), 3);
    EXPECT_TRUE(e->Bookmarks(3)->UseInternalImage());
    int x = 0, y = 0;
    EXPECT_TRUE(e->GetBookMark(3, x, y));
    EXPECT_EQ(x, 2);
    e->SetBookMark(4, 1, 0);
    e->SetBookMark(4, 1, 10);
    e->SetBookMark(10, 1, 1);
    EXPECT_EQ(e->MarkList()->Count(), 1) << "no line 0, no line past the end, no number 10";
    auto empty = editorWith({});
    empty->SetBookMark(0, 1, 1);
    EXPECT_NE(empty->Bookmarks(0), nullptr) << "line 1 of an empty text";
    // Clearing empties both the mark list and the numbered slot.
    e->ClearBookMark(3);
    EXPECT_EQ(e->MarkList()->Count(), 0);
    EXPECT_EQ(e->Bookmarks(3), nullptr);
}

// The OnPlaceBookmark handler gets the mark by reference. Deleting it and nulling the pointer
// cancels the placement, so neither the slot nor the list keeps anything.
TEST(PlainEditMarks, APlacementHandlerMayCancelOrChangeTheMark)
{
    auto e = editorWith({"1", "2"});
    TPlainEditMark* seen = nullptr;
    e->OnPlaceBookmark = TPlaceMarkEvent(
        [&](plat::TObject*, TPlainEditMark*& mark) {
            seen = mark;
            delete mark;
            mark = nullptr;
        },
        &seen, nullptr);
    e->SetBookMark(1, 1, 2);
    EXPECT_NE(seen, nullptr);
    EXPECT_EQ(e->Bookmarks(1), nullptr);
    EXPECT_EQ(e->MarkList()->Count(), 0);
    int cleared = 0;
    // An empty TPlaceMarkEvent removes the placement handler, so the next two placements go
    // through unchanged.
    e->OnPlaceBookmark = TPlaceMarkEvent();
    e->OnClearBookmark = TPlaceMarkEvent([&](plat::TObject*, TPlainEditMark*&) { ++cleared; }, &cleared, nullptr);
    e->SetBookMark(1, 1, 2);
    e->SetBookMark(1, 1, 1);
    // The count is 1, not 2: the first placement found slot 1 empty, and only the second had a
    // mark to clear.
    EXPECT_EQ(cleared, 1) << "placing a number again clears it first";
}

// A mark kept outside the editor's list loses its owner once the editor is destroyed. Its own
// setters still work afterwards, as MarkLine 2 shows.
TEST(PlainEditMarks, AMarkDoesNotTouchAFreedEditor)
{
    auto e = std::make_unique<TCustomPlainEdit>();
    e->Lines()->Add(QStringLiteral("a"));
    TPlainEditMark loose(e.get());
    loose.SetMarkLine(1);
    // The mark is a stack object, so it is taken out of the list again before the editor is freed.
    e->MarkList()->Add(&loose);
    EXPECT_EQ(loose.GetOwnerEdit(), e.get());
    e->MarkList()->Remove(&loose);
    e.reset();
    EXPECT_EQ(loose.GetOwnerEdit(), nullptr);
    loose.SetVisible(true);
    loose.SetMarkLine(2);
    EXPECT_EQ(loose.MarkLine(), 2);
}

TEST(PlainEditMarks, GetMarksForLineGivesAtMostSixteen)
{
    auto e = editorWith({"1", "2"});
    for (int i = 0; i < 20; ++i) {
        auto* m = new TPlainEditMark(e.get());
        m->SetMarkLine(2);
        e->MarkList()->Add(m);
    }
    EXPECT_EQ(e->MarkList()->GetMarksForLine(2).size(), 16u);
    EXPECT_TRUE(e->MarkList()->GetMarksForLine(1).empty());
}

// ------------------------------------------------------------ memo messages

TEST(PlainMemoMessages, SelectionAsCharacterIndexes)
{
    auto e = editorWith({"ab", "c"});
    e->MoveCaret({2, 2});
    int s = -1, t = -1;
    // EmGetSel fills both out-parameters and also packs them into one int, one per 16-bit word,
    // hence 5 * 65536 + 5.
    const int packed = e->EmGetSel(&s, &t);
    EXPECT_EQ(s, 5);
    EXPECT_EQ(t, 5);
    EXPECT_EQ(packed, 5 * 65536 + 5);
    e->EmSetSel(0, 2);
    EXPECT_EQ(e->SelectedText(), "ab");
    EXPECT_EQ(e->EmGetSelText(), "ab");
    EXPECT_EQ(e->EmGetLineCount(), 2);
    // The first argument of EmGetLine is a 0-based line and the second a maximum length. 1 cuts
    // "ab" to "a", 10 returns the whole line, and lines -1 and 2 of a two-line text give an empty
    // string.
    EXPECT_EQ(e->EmGetLine(0, 1), "a");
    EXPECT_EQ(e->EmGetLine(0, 10), "ab");
    EXPECT_EQ(e->EmGetLine(-1, 10), "");
    EXPECT_EQ(e->EmGetLine(2, 10), "");
    EXPECT_EQ(e->EmGetModify(), 0);
    e->EmSetModify(true);
    EXPECT_EQ(e->EmGetModify(), 1);
}

TEST(PlainMemoMessages, CharacterFromAPoint)
{
    auto e = editorWith({"abc", "de"});
    FakeView view;
    e->SetView(&view);
    // The FakeView supplies the cell and row metrics. Two pixels past the gutter lands inside the
    // first text column.
    const int left = e->GutterExtent() + 2;
    // The low word is the character index (CR LF counts two), the one the
    // selection messages use.
    EXPECT_EQ(e->EmCharFromPos(left, 1), 0);
    EXPECT_EQ(e->EmCharFromPos(left + 50 * e->CellWidth(), e->RowHeight() + 1), 65536 + 7) << "the line's end";
    // Below the text: character 1 of that line, whose index counts the
    // lines there are.
    EXPECT_EQ(e->EmCharFromPos(left + 5 * e->CellWidth(), 10 * e->RowHeight()), 10 * 65536 + 5) << "below the text";
    EXPECT_EQ(e->EmGetFirstVisibleLine(), 0);
}

// Each cell's packed result must split into the expected line and index. Feeding that index back
// through EmSetSel must put the caret on the same cell, so both messages count CR LF as two.
TEST(PlainMemoMessages, CharacterFromAPointIsTheIndexTheSelectionMessagesUse)
{
    auto e = editorWith({"ab", "cd", "efg"});
    FakeView view;
    e->SetView(&view);
    const int left = e->GutterExtent() + 2;
    struct Case {
        int column, row; // 1-based cell
        int line, index; // 0-based line and character index
    };
    for (const Case& c : {Case{1, 1, 0, 0}, Case{2, 1, 0, 1}, Case{1, 2, 1, 4}, Case{2, 2, 1, 5}, Case{3, 3, 2, 10}}) {
        SCOPED_TRACE(testing::Message() << "cell " << c.column << "," << c.row);
        const int packed =
            e->EmCharFromPos(left + (c.column - 1) * e->CellWidth(), (c.row - 1) * e->RowHeight() + 1);
        EXPECT_EQ(packed >> 16, c.line);
        EXPECT_EQ(packed & 0xFFFF, c.index);
        e->EmSetSel(packed & 0xFFFF, packed & 0xFFFF);
        EXPECT_EQ(e->CaretPos(), (TBufferCoord{c.column, c.row}));
    }
}

TEST(PlainMemoMessages, ReplaceSelectionRecordsItsMode)
{
    auto e = editorWith({"abcd", "efgh", "ijkl"});
    e->SetSelectionMode(smColumn);
    // The caret comes first, then the two ends of the selection. In column mode, (2,1) to (3,3) is
    // a one-character block: "b", "f" and "j".
    e->SetCaretAndSel({3, 3}, {2, 1}, {3, 3});
    e->EmReplaceSel(true, QStringLiteral("X\r\nY"));
    EXPECT_EQ(editorLines(*e), "aXcd\neYgh\nikl");
    // The newest undo item keeps smColumn, and that is what lets Undo and Redo restore the block
    // shape, as the next checks show.
    EXPECT_EQ(e->UndoList()->Item(0).SelectionMode, smColumn);
    e->Undo();
    EXPECT_EQ(editorLines(*e), "abcd\nefgh\nijkl");
    e->Redo();
    EXPECT_EQ(editorLines(*e), "aXcd\neYgh\nikl");
    e->SetSelectionMode(smNormal);
    e->SetCaretAndSel({2, 1}, {1, 1}, {2, 1});
    e->EmReplaceSel(false, QStringLiteral("Z"));
    EXPECT_EQ(editorLines(*e), "ZXcd\neYgh\nikl");
    EXPECT_EQ(e->UndoList()->LastReason(), urPaste) << "the change that cannot be undone records nothing";
    // A read-only editor ignores the replacement, and EmUndo then returns 0 even though the undo
    // list holds items.
    e->SetReadOnlyProp(true);
    e->EmReplaceSel(true, QStringLiteral("no"));
    EXPECT_EQ(editorLines(*e), "ZXcd\neYgh\nikl");
    EXPECT_EQ(e->EmUndo(), 0);
}

// ------------------------------------------------------------ key-map streaming

namespace {

// Streams the editor's published properties through a TWriter into memory and returns the raw
// bytes, so tests can search them for property and value names.
QByteArray written(TCustomPlainEdit& e)
{
    plat::TMemoryStream stream;
    plat::TWriter writer(stream);
    writer.WriteProperties(&e);
    return stream.bytes();
}

} // namespace

// A default editor writes no key-map property. Once Ctrl+Y is removed, both RemovedKeystrokes and
// AddedKeystrokes are written, and only the removed binding's command is named.
TEST(PlainEditKeyMapStreaming, OnlyTheDifferencesAreStored)
{
    TPlainEdit defaults;
    EXPECT_FALSE(written(defaults).contains("Keystrokes")) << "a default key map writes neither property";

    TPlainEdit changed;
    TPlainEditKeyStrokes* keys = changed.Keystrokes();
    // LookupKey gives the binding's index, or -1 when there is none.
    keys->Delete(keys->LookupKey('Y', {plat::ssCtrl}));
    const QByteArray bytes = written(changed);
    ASSERT_TRUE(bytes.contains("RemovedKeystrokes"));
    ASSERT_TRUE(bytes.contains("AddedKeystrokes"));
    EXPECT_TRUE(bytes.contains("ecDeleteLine"));
    EXPECT_FALSE(bytes.contains("ecDeleteEOL")) << "only the removed binding";

    // A user command on Ctrl+Alt+Q adds a binding the defaults lack, so the added list is no
    // longer empty either.
    keys->AddBinding(ecUserFirst + 5, 'Q', {plat::ssCtrl, plat::ssAlt});
    const QByteArray both = written(changed);
    plat::TMemoryStream stream(both);
    TPlainEdit loaded;
    plat::TReader reader(stream);
    // Reading back into a fresh default editor must replay both differences: Ctrl+Y gone,
    // Ctrl+Alt+Q bound to ecUserFirst + 5, and the total count as asserted.
    reader.ReadProperties(&loaded);
    EXPECT_EQ(loaded.Keystrokes()->Count(), 82);
    EXPECT_EQ(loaded.Keystrokes()->LookupKey('Y', {plat::ssCtrl}), -1);
    const int added = loaded.Keystrokes()->LookupKey('Q', {plat::ssCtrl, plat::ssAlt});
    ASSERT_GE(added, 0);
    EXPECT_EQ(loaded.Keystrokes()->Items(added)->Command(), ecUserFirst + 5);
}

// TabWidth is absent while it has its default value. After a change, it and the new option flag
// appear and survive reading back.
TEST(PlainEditKeyMapStreaming, PublishedPropertiesKeepTheirDefaults)
{
    TPlainEdit e;
    const QByteArray bytes = written(e);
    EXPECT_FALSE(bytes.contains("TabWidth"));
    e.SetTabWidth(4);
    // Options is a set; adding one flag to the current set keeps the flags already there.
    e.SetOptions(e.Options() + TPlainEditorOptions{eoShowSpecialChars});
    const QByteArray changed = written(e);
    EXPECT_TRUE(changed.contains("TabWidth"));
    EXPECT_TRUE(changed.contains("eoShowSpecialChars"));
    plat::TMemoryStream stream(changed);
    TPlainEdit back;
    plat::TReader reader(stream);
    reader.ReadProperties(&back);
    EXPECT_EQ(back.TabWidth(), 4);
    EXPECT_TRUE(back.Options().contains(eoShowSpecialChars));
}
